// fuzz_replay_test.cpp -- every kept input of every fuzz target, through the target again
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/fuzz/fuzz_targets.h"

namespace {

namespace fs = std::filesystem;

struct Target {
    const char* name;
    int (*run)(const uint8_t*, size_t);
};

const Target TARGETS[] = {
    {"fuzz_render_options", FuzzRenderOptions},
    {"fuzz_render_input", FuzzRenderInput},
    {"fuzz_rc_script", FuzzRcScript},
    {"fuzz_rc_includes", FuzzRcIncludes},
    {"fuzz_rc_long", FuzzRcLong},
    {"fuzz_icon_image", FuzzIconImage},
    {"fuzz_particle_field", FuzzParticleField},
};

// The seed corpus and the findings of one target; a broken property aborts the binary with
// its text, which fails the test.
std::vector<fs::path> KeptInputs(const std::string& target) {
    std::vector<fs::path> files;
    for (const char* kind : {"corpus", "regressions"}) {
        const fs::path folder = fs::path(CINDER_FUZZ_DIR) / kind / target;
        if (!fs::is_directory(folder)) continue;
        for (const auto& entry : fs::directory_iterator(folder))
            if (entry.is_regular_file()) files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    return files;
}

TEST(FuzzReplay, EveryKeptInputHoldsItsTargetsProperties) {
    for (const Target& target : TARGETS) {
        const std::vector<fs::path> files = KeptInputs(target.name);
        EXPECT_FALSE(files.empty()) << target.name << " has no seed corpus";
        for (const fs::path& file : files) {
            SCOPED_TRACE(file.string());
            std::ifstream in(file, std::ios::binary);
            const std::string bytes((std::istreambuf_iterator<char>(in)), {});
            EXPECT_EQ(target.run(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), 0);
        }
    }
}

}  // namespace

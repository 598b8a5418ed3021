// support_layering_test.cpp -- the simulation and support code stay above the platform seam, and
// nothing but the portable layer (and its own tests) reaches the layer's internal headers
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The source tree, found from this file's own path.
fs::path SourceRoot() { return fs::path(__FILE__).parent_path().parent_path(); }

TEST(Layering, SimAndSupportReachTheOsOnlyThroughThePlatformHeader) {
    const char* forbidden[] = {"<windows.h>", "<ddraw.h>", "SDL", "_WIN32", "<imgui", "platform/portable/"};
    int files = 0;
    for (const char* area : {"sim", "support"}) {
        const fs::path dir = SourceRoot() / area;
        ASSERT_TRUE(fs::is_directory(dir)) << dir;
        for (const auto& entry : fs::directory_iterator(dir)) {
            if (!entry.is_regular_file()) continue;
            ++files;
            std::ifstream in(entry.path());
            std::string line;
            int number = 0;
            while (std::getline(in, line)) {
                ++number;
                const bool directive = line.find('#') != std::string::npos;
                for (const char* word : forbidden) {
                    if (directive && line.find(word) != std::string::npos)
                        ADD_FAILURE() << entry.path() << ":" << number << ": " << line;
                }
            }
        }
    }
    EXPECT_GT(files, 10);
}

// The portable layer's internal headers are reached only through the include directory of
// its own target and of cinderwick_platform_internal, which only platform_tests link: no
// other file names one, by its bare name or by its path from the root.
TEST(Layering, NothingOutsideThePortableLayerIncludesItsInternals) {
    const fs::path internal = SourceRoot() / "platform" / "portable" / "internal";
    ASSERT_TRUE(fs::is_directory(internal)) << internal;
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(internal)) names.push_back(entry.path().filename().string());
    EXPECT_GT(names.size(), 5u);
    int files = 0;
    for (const char* area : {"app", "bench", "display", "platform", "sim", "support", "tests", "tools"}) {
        const fs::path dir = SourceRoot() / area;
        if (!fs::is_directory(dir)) continue;
        for (const auto& entry : fs::recursive_directory_iterator(dir)) {
            if (!entry.is_regular_file()) continue;
            const fs::path& path = entry.path();
            const std::string ext = path.extension().string();
            if (ext != ".cpp" && ext != ".h") continue;
            const std::string relative = fs::relative(path, SourceRoot()).generic_string();
            if (relative.rfind("platform/portable/", 0) == 0) continue;  // the layer itself
            const bool linksInternals = relative.rfind("tests/platform_", 0) == 0;
            ++files;
            std::ifstream in(path);
            std::string line;
            int number = 0;
            while (std::getline(in, line)) {
                ++number;
                if (line.find("#include") == std::string::npos) continue;
                if (line.find("portable/internal") != std::string::npos)
                    ADD_FAILURE() << relative << ":" << number << ": " << line;
                if (linksInternals) continue;
                for (const std::string& name : names) {
                    if (line.find("\"" + name + "\"") != std::string::npos)
                        ADD_FAILURE() << relative << ":" << number << ": " << line;
                }
            }
        }
    }
    EXPECT_GT(files, 50);
}

}  // namespace

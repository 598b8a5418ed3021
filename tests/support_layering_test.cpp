// support_layering_test.cpp -- the simulation and support code stay above the platform seam
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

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

}  // namespace

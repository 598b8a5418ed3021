// platform_dialog_shell_test.cpp -- ShellExecuteA's answers, and the opener it starts
#include <gtest/gtest.h>

#include <unistd.h>

#include <string>

#include "platform/platform.h"
#include "platform/portable/api/test_hooks.h"
#include "tests/dialog_test_support.h"

namespace {

// Tests the portable ShellExecuteA by replacing the program that opens addresses with touch, so
// that a successful open leaves a file behind. The result comes back as an HINSTANCE but is really
// a number, so it is turned into an integer first: above 32 means success, lower values name the
// error. The fixture resets the opener after each of its tests.
intptr_t Code(HINSTANCE result) { return reinterpret_cast<intptr_t>(result); }

class ShellOpen : public ::testing::Test {
protected:
    void TearDown() override { portable::SetShellOpener(nullptr, false); }
};

TEST_F(ShellOpen, StartsTheOpenerWithTheAddressAndAnswersAbove32) {
    const std::string folder = dialog_test::TemporaryFolder();
    ASSERT_FALSE(folder.empty());
    const std::string address = folder + "/opened";
    portable::SetShellOpener("touch", true);  // "opens" the address by creating it
    // The file is looked for right after the call, so the opener must have done its work before
    // ShellExecuteA returns.
    EXPECT_GT(Code(ShellExecuteA(nullptr, "open", address.c_str(), nullptr, nullptr, SW_HIDE)), 32);
    EXPECT_EQ(access(address.c_str(), F_OK), 0) << "the opener did not get the address";
    const std::string second = folder + "/default-verb";
    EXPECT_GT(Code(ShellExecuteA(nullptr, nullptr, second.c_str(), nullptr, nullptr, SW_HIDE)), 32);
    EXPECT_EQ(access(second.c_str(), F_OK), 0);
}

TEST_F(ShellOpen, RefusesWhatCannotBeOpened) {
    portable::SetShellOpener("touch", true);
    // 2 is the Windows code for a file not found, 31 the one for no program to open it with.
    EXPECT_EQ(Code(ShellExecuteA(nullptr, "open", nullptr, nullptr, nullptr, SW_HIDE)), 2);
    EXPECT_EQ(Code(ShellExecuteA(nullptr, "open", "", nullptr, nullptr, SW_HIDE)), 2);
    EXPECT_EQ(Code(ShellExecuteA(nullptr, "print", "mailto:team@cinderwick.example.org", nullptr, nullptr, 0)), 31);
    portable::SetShellOpener("/nonexistent/opener", true);
    EXPECT_EQ(Code(ShellExecuteA(nullptr, "open", "https://www.cinderwick.example.org/", nullptr, nullptr, 0)), 31);
}

TEST(CommonControls, InitialisingThemIsHarmless) {
    InitCommonControls();
    InitCommonControls();
    SUCCEED();
}

}  // namespace

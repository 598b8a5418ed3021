// shell_execute_test.cpp -- ShellExecuteA's answers, and the opener it starts
#include <gtest/gtest.h>

#include <unistd.h>

#include <string>

#include "platform/platform.h"
#include "platform/portable/api/test_hooks.h"
#include "tests/dialog_test_support.h"

namespace {

intptr_t Code(HINSTANCE result) { return reinterpret_cast<intptr_t>(result); }

class ShellOpen : public ::testing::Test {
protected:
    // The opener outlives a single test, so it is reset here, even after a failed ASSERT;
    // otherwise touch would stay installed for later tests.
    void TearDown() override { portable::SetShellOpener(nullptr, false); }
};

TEST_F(ShellOpen, StartsTheOpenerWithTheAddressAndAnswersAbove32) {
    const std::string folder = dialog_test::TemporaryFolder();
    ASSERT_FALSE(folder.empty());
    const std::string address = folder + "/opened";
    portable::SetShellOpener("touch", true);  // "opens" the address by creating it
    EXPECT_GT(Code(ShellExecuteA(nullptr, "open", address.c_str(), nullptr, nullptr, SW_HIDE)), 32);
    // Checked straight after the call, so touch must have finished by the time ShellExecuteA
    // returns.
    EXPECT_EQ(access(address.c_str(), F_OK), 0) << "the opener did not get the address";
    // A null verb counts as open. The new name keeps the first call's file from satisfying this
    // check.
    const std::string second = folder + "/default-verb";
    EXPECT_GT(Code(ShellExecuteA(nullptr, nullptr, second.c_str(), nullptr, nullptr, SW_HIDE)), 32);
    EXPECT_EQ(access(second.c_str(), F_OK), 0);
}

TEST_F(ShellOpen, RefusesWhatCannotBeOpened) {
    portable::SetShellOpener("touch", true);
    EXPECT_EQ(Code(ShellExecuteA(nullptr, "open", nullptr, nullptr, nullptr, SW_HIDE)), 2);
    EXPECT_EQ(Code(ShellExecuteA(nullptr, "open", "", nullptr, nullptr, SW_HIDE)), 2);
    // A working opener is installed, so 31 does not come from a missing one.
    EXPECT_EQ(Code(ShellExecuteA(nullptr, "print", "mailto:team@cinderwick.example.org", nullptr,
                                 nullptr, 0)),
              31);
}

TEST_F(ShellOpen, AMissingOpenerIsReportedOnStandardError) {
    // As on a machine without xdg-open: the answer says no association, and the user reads
    // what could not be opened and why.
    for (const char* opener : {"/nonexistent/opener", "cinderwick-no-such-opener"}) {
        // One opener is a path, the other a bare name; both must fail with the same system error
        // text.
        portable::SetShellOpener(opener, true);
        ::testing::internal::CaptureStderr();
        const intptr_t code = Code(ShellExecuteA(
            nullptr, "open", "https://www.cinderwick.example.org/", nullptr, nullptr, 0));
        const std::string said = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(code, 31) << opener;
        EXPECT_NE(said.find("cannot open https://www.cinderwick.example.org/"), std::string::npos)
            << said;
        EXPECT_NE(said.find(opener), std::string::npos) << said;
        EXPECT_NE(said.find("No such file or directory"), std::string::npos) << said;
    }
}

TEST(CommonControls, InitialisingThemIsHarmless) {
    InitCommonControls();
    InitCommonControls();
    SUCCEED();
}

}  // namespace

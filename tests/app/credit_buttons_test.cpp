// credit_buttons_test.cpp -- the credit buttons hand their addresses to the shell's opener
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/portable/api/test_hooks.h"
#include "tests/app/dialog_fixture.h"

namespace {

// The portable layer lets a test put its own program in the place of the desktop's
// opener; on Windows the buttons would open a mail client and a browser.
TEST_F(ControlDialogTest, CreditButtonsOpenTheirAddressesAndChangeNoSetting) {
    Open();
    // A stand-in opener that writes down what it was given.
    char folder[] = "/tmp/cinderwick-opener-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string script = std::string(folder) + "/opener";
    const std::string record = std::string(folder) + "/opened";
    {
        std::ofstream out(script);
        out << "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" << record << "'\n";
    }
    ASSERT_EQ(chmod(script.c_str(), 0755), 0);
    portable::SetShellOpener(script.c_str(), true);

    const int32_t before[] = {particleCount, colorScheme, resolutionIndex,
                              fullScreen,    gravityOn,   modeChangePending};
    EXPECT_EQ(Notify(IDC_AUTHOR, BN_CLICKED), FALSE);
    EXPECT_EQ(Notify(IDC_MAKER, BN_CLICKED), FALSE);
    portable::SetShellOpener(nullptr, false);
    const int32_t after[] = {particleCount, colorScheme, resolutionIndex,
                             fullScreen,    gravityOn,   modeChangePending};
    EXPECT_EQ(std::memcmp(before, after, sizeof before), 0);

    std::ifstream in(record);
    std::stringstream opened;
    opened << in.rdbuf();
    EXPECT_EQ(opened.str(), std::string(AUTHOR_MAIL_LINK) + "\n" + MAKER_WEB_PAGE + "\n");
    EXPECT_EQ(std::string(AUTHOR_MAIL_LINK).rfind("mailto:", 0), 0u);
    std::remove(record.c_str());
    std::remove(script.c_str());
    rmdir(folder);
}

}  // namespace

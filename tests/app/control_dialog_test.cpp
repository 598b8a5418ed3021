// control_dialog_test.cpp -- the control dialog's procedure over the real dialog template
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "sim/state/state.h"
#include "support/palette.h"
#include "tests/app/dialog_fixture.h"

namespace {

// Drives the control dialog's procedure on a dialog made from the real template and checks what
// reaches the program's state. Open() creates the dialog, which also fills its controls; after
// that a test puts a control into some state with Item() and hands the matching command to the
// procedure with Notify(). The settings are globals, so a test reads the outcome straight from
// them, and the fixture resets them between tests. The procedure's answer is checked too: TRUE for
// what it handles, FALSE for the rest.
TEST_F(ControlDialogTest, OpensShowingEverySetting) {
    // Set before Open(), because the controls take their first values from these globals while the
    // dialog is created.
    gravityOn = 0;
    followLeader = 0;
    multipleLeaders = 1;
    perlinFire = 1;
    randomEvents = 0;
    particleCount = 1234;
    fullScreen = 1;
    colorScheme = 2;
    resolutionIndex = 5;
    Open();
    EXPECT_EQ(Check(IDC_GRAVITY), 0);
    EXPECT_EQ(Check(IDC_FOLLOW_LEADER), 0);
    EXPECT_EQ(Check(IDC_MULTI_LEADERS), 1);
    EXPECT_EQ(Check(IDC_PERLIN_FIRE), 1);
    EXPECT_EQ(Check(IDC_RANDOM_EVENTS), 0);
    EXPECT_EQ(Check(IDC_FULLSCREEN), 1);
    BOOL translated = FALSE;
    EXPECT_EQ(GetDlgItemInt(dialog, IDC_PARTICLES, &translated, FALSE), 1234u);
    EXPECT_EQ(particleCount, 1234) << "the field's own notification reads the same count back";

    // ASSERT, not EXPECT: with another row count the loop below would ask for rows the list does
    // not have.
    ASSERT_EQ(Item(IDC_COLOR_SCHEME, CB_GETCOUNT), COLOR_SCHEME_COUNT);
    for (int32_t i = 0; i < COLOR_SCHEME_COUNT; ++i)
        EXPECT_EQ(ListText(IDC_COLOR_SCHEME, i), colorSchemeNames[i]);
    EXPECT_EQ(Item(IDC_COLOR_SCHEME, CB_GETCURSEL), 2);
    ASSERT_EQ(Item(IDC_RESOLUTION, CB_GETCOUNT), RESOLUTION_COUNT);
    for (int32_t i = 0; i < RESOLUTION_COUNT; ++i)
        EXPECT_EQ(ListText(IDC_RESOLUTION, i), resolutionTable[i].label);
    EXPECT_EQ(Item(IDC_RESOLUTION, CB_GETCURSEL), 5);
}

TEST_F(ControlDialogTest, CheckBoxesWriteTheirSwitches) {
    Open();
    struct Case {
        int id;
        int32_t* setting;
    };
    const Case cases[] = {
        {IDC_FULLSCREEN, &fullScreen},      {IDC_GRAVITY, &gravityOn},
        {IDC_FOLLOW_LEADER, &followLeader}, {IDC_MULTI_LEADERS, &multipleLeaders},
        {IDC_PERLIN_FIRE, &perlinFire},     {IDC_RANDOM_EVENTS, &randomEvents},
    };
    // Running 1, 0, 1, 0 takes each switch through both directions, whichever value it starts
    // with.
    const struct {
        WPARAM state;
        int32_t expected;
    } states[] = {{BST_CHECKED, 1}, {BST_UNCHECKED, 0}, {BST_CHECKED, 1}, {BST_UNCHECKED, 0}};
    for (const Case& c : cases) {
        for (const auto& s : states) {
            // BM_SETCHECK changes the box without sending BN_CLICKED, so the click is delivered by
            // hand and the procedure has to read the new state from the box.
            Item(c.id, BM_SETCHECK, s.state);
            modeChangePending = 0;
            EXPECT_EQ(Notify(c.id, BN_CLICKED), TRUE) << c.id;
            EXPECT_EQ(*c.setting, s.expected) << c.id << " state " << s.state;
            EXPECT_EQ(modeChangePending, c.id == IDC_FULLSCREEN ? 1 : 0) << c.id;
        }
    }
}

TEST_F(ControlDialogTest, GravityBoxRewritesTheFlagsOfAllRecords) {
    Open();
    // With ten particles in use, record 9 is the last live one and 10 the first spare. The checks
    // on both sides of that edge, and on the last record, show that the rewrite ignores the count.
    particleCount = 10;
    // The follow bit is set as well, so that a handler overwriting the whole flag word instead of
    // changing the gravity bit would be noticed.
    for (Particle& p : particles) p.flags = PARTICLE_GRAVITY | PARTICLE_FOLLOW;
    Item(IDC_GRAVITY, BM_SETCHECK, 0);
    Notify(IDC_GRAVITY, BN_CLICKED);
    EXPECT_EQ(gravityOn, 0);
    for (int32_t i : {0, 9, 10, MAX_PARTICLES - 1})
        EXPECT_EQ(particles[i].flags, PARTICLE_FOLLOW) << i;
    Item(IDC_GRAVITY, BM_SETCHECK, BST_CHECKED);
    Notify(IDC_GRAVITY, BN_CLICKED);
    EXPECT_EQ(gravityOn, 1);
    for (int32_t i : {0, 9, 10, MAX_PARTICLES - 1})
        EXPECT_EQ(particles[i].flags, PARTICLE_GRAVITY | PARTICLE_FOLLOW) << i;
}

TEST_F(ControlDialogTest, ResolutionListActsOnlyWhenItCloses) {
    Open();
    Item(IDC_RESOLUTION, CB_SETCURSEL, 3);
    EXPECT_EQ(Notify(IDC_RESOLUTION, CBN_SELCHANGE), TRUE);
    // The test has not chosen a resolution yet, so 1 is simply the index left by the reset and
    // Open().
    EXPECT_EQ(resolutionIndex, 1);
    EXPECT_EQ(modeChangePending, 0);
    for (int32_t row = 0; row < RESOLUTION_COUNT; ++row) {
        Item(IDC_RESOLUTION, CB_SETCURSEL, static_cast<WPARAM>(row));
        modeChangePending = 0;
        EXPECT_EQ(Notify(IDC_RESOLUTION, CBN_CLOSEUP), TRUE);
        EXPECT_EQ(resolutionIndex, row);
        EXPECT_EQ(simWidth, resolutionTable[row].width);
        EXPECT_EQ(simHeight, resolutionTable[row].height);
        EXPECT_EQ(modeChangePending, 1);
    }
    // Closing without a new choice re-applies the mode all the same.
    modeChangePending = 0;
    Notify(IDC_RESOLUTION, CBN_CLOSEUP);
    EXPECT_EQ(modeChangePending, 1);
}

TEST_F(ControlDialogTest, ColorListRebuildsThePaletteWhenItCloses) {
    Open();
    uint8_t expected[COLOR_SCHEME_COUNT][256][4];
    for (int32_t scheme = 0; scheme < COLOR_SCHEME_COUNT; ++scheme) {
        // The expected tables come from BuildPalette itself, so the test proves which scheme gets
        // built and when, not that its colours are right.
        BuildPalette(scheme);
        std::memcpy(expected[scheme], paletteTable, sizeof paletteTable);
    }
    // The loop leaves the last scheme's colours in paletteTable; scheme 0 is put back to agree
    // with colorScheme before the test looks for unwanted changes.
    BuildPalette(0);
    Item(IDC_COLOR_SCHEME, CB_SETCURSEL, 2);
    Notify(IDC_COLOR_SCHEME, CBN_SELCHANGE);
    EXPECT_EQ(colorScheme, 0);
    EXPECT_EQ(std::memcmp(paletteTable, expected[0], sizeof paletteTable), 0);
    // Descending from 2 makes every step a real change, since the scheme in force at the start is
    // 0.
    for (const int32_t scheme : {2, 1, 0}) {
        Item(IDC_COLOR_SCHEME, CB_SETCURSEL, static_cast<WPARAM>(scheme));
        EXPECT_EQ(Notify(IDC_COLOR_SCHEME, CBN_CLOSEUP), TRUE);
        EXPECT_EQ(colorScheme, scheme);
        EXPECT_EQ(std::memcmp(paletteTable, expected[scheme], sizeof paletteTable), 0) << scheme;
    }
    EXPECT_EQ(modeChangePending, 0);
}

TEST_F(ControlDialogTest, ParticleFieldFollowsEveryNotificationWithTheCap) {
    Open();
    struct Case {
        const char* text;
        int32_t count;
    };
    // Counts above 10000 are cut to 10000, but text that GetDlgItemInt cannot convert gives 0:
    // "4294967" still fits 32 bits and is capped, while "4294967296" is 2^32 and reads as 0, like
    // the empty field.
    const Case cases[] = {
        {"2", 2},          {"25", 25},
        {"250", 250},  // typed one digit at a time
        {"", 0},           {"0", 0},
        {"7", 7},          {"9999", 9999},
        {"10000", 10000},  {"10001", 10000},
        {"99999", 10000},  {"4294967", 10000},
        {"4294967296", 0}, {"123456789012", 0},  // too large for 32 bits
    };
    const WORD codes[] = {EN_CHANGE, EN_UPDATE, EN_KILLFOCUS, EN_SETFOCUS};
    for (const Case& c : cases) {
        for (const WORD code : codes) {
            ASSERT_TRUE(SetDlgItemTextA(dialog, IDC_PARTICLES, c.text));
            // Set after the text, because changing an edit control's text already sends
            // notifications of its own. No case expects -1, so a right count must come from the
            // Notify() below.
            particleCount = -1;
            EXPECT_EQ(Notify(IDC_PARTICLES, code), TRUE);
            EXPECT_EQ(particleCount, c.count) << '"' << c.text << "\" code " << code;
        }
        char shown[32] = {};
        GetDlgItemTextA(dialog, IDC_PARTICLES, shown, sizeof shown);
        EXPECT_STREQ(shown, c.text) << "the field is never rewritten";
    }
}

TEST_F(ControlDialogTest, UnknownControlsAndMessagesAnswerFalse) {
    Open();
    EXPECT_EQ(Notify(1010, BN_CLICKED), FALSE);
    EXPECT_EQ(Notify(1010, CBN_CLOSEUP), FALSE);
    EXPECT_EQ(Notify(IDC_STATIC, 0), FALSE);
    EXPECT_EQ(ControlDialogProc(dialog, WM_KEYDOWN, VK_SPACE, 0), FALSE);
    EXPECT_EQ(ControlDialogProc(dialog, WM_USER + 5, 0, 0), FALSE);
    // None of the messages above may have asked the owner to close.
    MSG msg{};
    EXPECT_FALSE(PeekMessageA(&msg, owner, WM_CLOSE, WM_CLOSE, PM_REMOVE));
}

TEST_F(ControlDialogTest, CloseBoxAndEscapeAskTheMainWindowToClose) {
    Open();
    for (const UINT message : {WM_CLOSE, WM_KEYDOWN}) {
        const WPARAM wParam = message == WM_KEYDOWN ? VK_ESCAPE : 0;
        EXPECT_EQ(ControlDialogProc(dialog, message, wParam, 0), TRUE);
        MSG msg{};
        // The request is posted, not sent, so it waits in the queue. Removing it here keeps the
        // owner from acting on it, and both windows survive for the second round.
        ASSERT_TRUE(PeekMessageA(&msg, owner, WM_CLOSE, WM_CLOSE, PM_REMOVE)) << message;
        EXPECT_EQ(msg.hwnd, owner);
        EXPECT_FALSE(PeekMessageA(&msg, owner, WM_CLOSE, WM_CLOSE, PM_REMOVE)) << "posted once";
        EXPECT_TRUE(IsWindow(dialog)) << "the dialog goes with its owner, not by itself";
    }
}

}  // namespace

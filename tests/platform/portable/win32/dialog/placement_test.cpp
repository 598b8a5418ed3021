// placement_test.cpp -- an owned dialog beside its owner: the rule, and the layer keeping to it
#include <gtest/gtest.h>

#include "app/resource.h"
#include "platform/portable/win32/dialog/dialog_layout.h"
#include "platform/platform.h"
#include "platform/portable/api/headless.h"
#include "platform/portable/api/test_hooks.h"
#include "tests/dialog_owner.h"

namespace {

// Checks where a dialog goes next to its owner, first as plain arithmetic and then with real
// windows. PLACEMENTS holds rectangles and the expected spots: one test feeds them to
// portable::PlaceBeside, and the window tests use them through Open, which makes owner and dialog
// on a pretended desktop, and Where, which reads the dialog's place back. The desktop size is
// shared beyond a single test, so it is set before the windows are made and put back in TearDown.
constexpr int32_t DIALOG_WIDTH = 351;  // the control dialog: 234 x 130 dialog units
constexpr int32_t DIALOG_HEIGHT = 211;

// The spots follow from the gap and the dialog's size. Right of an owner at 480 that is 640 wide:
// 480 + 640 + 8 = 1128, and 1128 + 351 still fits in 1600. Left of one at 600: 600 - 8 - 351 =
// 241. Above one at 300: 300 - 8 - 211 = 81. panel comes last with a default so that rows without
// one can leave it out.
struct Placement {
    const char* what;
    int32_t screenWidth, screenHeight;
    portable::PixelRect owner;
    int32_t x, y;       // where the dialog goes, worked out by hand
    int32_t panel = 0;  // the height of a panel along the screen's top, outside the work area
};

// Gaps of 8 pixels; the dialog is 351 x 211.
const Placement PLACEMENTS[] = {
    {"room on the right", 1600, 1200, {480, 360, 640, 480}, 1128, 360},
    {"right too narrow: the left", 1280, 1024, {600, 100, 640, 480}, 241, 100},
    {"neither side: below", 1280, 1024, {320, 272, 640, 480}, 320, 760},
    {"nothing below either: above", 1280, 800, {320, 300, 640, 480}, 320, 81},
    {"no room anywhere: on the screen, by the right edge",
     1280,
     1024,
     {240, 150, 800, 700},
     929,
     150},
    {"an owner larger than the screen", 1280, 1024, {0, 0, 1600, 1200}, 929, 0},
    {"a screen smaller than the dialog", 320, 200, {0, 0, 320, 200}, 0, 0},
    {"touching the screen's edge exactly", 1000, 600, {0, 0, 641, 600}, 649, 0},
    {"no side with the gap: below, touching", 1280, 1024, {240, 212, 800, 600}, 240, 812},
    {"above would be under the panel: in the work area",
     1280,
     1024,
     {320, 300, 640, 520},
     929,
     300,
     100},
    {"the same without the panel: above", 1280, 1024, {320, 300, 640, 520}, 320, 81},
};

TEST(PlaceBeside, RightElseLeftBelowAboveElseOnTheScreen) {
    for (const Placement& p : PLACEMENTS) {
        // The last argument is the work area, which begins below the panel. With a panel of 100
        // the spot above, y = 81, is lost, and the dialog goes to the right edge at 1280 - 351 =
        // 929.
        const portable::PixelRect spot =
            portable::PlaceBeside(p.owner, DIALOG_WIDTH, DIALOG_HEIGHT,
                                  {0, p.panel, p.screenWidth, p.screenHeight - p.panel});
        EXPECT_EQ(spot.x, p.x) << p.what;
        EXPECT_EQ(spot.y, p.y) << p.what;
        EXPECT_EQ(spot.width, DIALOG_WIDTH) << p.what;
        EXPECT_EQ(spot.height, DIALOG_HEIGHT) << p.what;
    }
}

using dialog_owner::QuietProc;

class DialogPlacement : public ::testing::Test {
protected:
    void SetUp() override {
        portable::UseHeadlessVideo();
        dialog_owner::RegisterOwnerClass("PlacementTestOwner");
    }
    // The owner may be null here, either because a test destroyed it itself or because it never
    // made one.
    void TearDown() override {
        if (owner && IsWindow(owner)) DestroyWindow(owner);
        portable::PretendDesktopSize(0, 0);
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        }
    }
    // The desktop size has to be set first, since the dialog is placed while it is being created.
    void Open(const Placement& p) {
        portable::PretendDesktopSize(p.screenWidth, p.screenHeight);
        owner = dialog_owner::MakeOwner("PlacementTestOwner", p.owner.x, p.owner.y, p.owner.width,
                                        p.owner.height);
        ASSERT_NE(owner, nullptr);
        dialog = CreateDialogParamA(nullptr, MAKEINTRESOURCEA(IDD_CONTROLS), owner, QuietProc, 0);
        ASSERT_NE(dialog, nullptr);
    }
    // Also checks the size on each call, so a move that stretches or shrinks the dialog fails as
    // well.
    POINT Where() const {
        RECT rect{};
        GetWindowRect(dialog, &rect);
        EXPECT_EQ(rect.right - rect.left, DIALOG_WIDTH);
        EXPECT_EQ(rect.bottom - rect.top, DIALOG_HEIGHT);
        return POINT{rect.left, rect.top};
    }
    HWND owner = nullptr;
    HWND dialog = nullptr;
};

TEST_F(DialogPlacement, OpensBesideItsOwner) {
    for (const Placement& p : PLACEMENTS) {
        if (p.panel != 0) continue;  // the headless screen has no panels
        Open(p);
        const POINT at = Where();
        EXPECT_EQ(at.x, p.x) << p.what;
        EXPECT_EQ(at.y, p.y) << p.what;
        // The dialog goes with its owner, so the next row starts without windows. Clearing owner
        // keeps TearDown away from the dead handle.
        DestroyWindow(owner);
        owner = nullptr;
    }
}

TEST_F(DialogPlacement, FollowsEveryMoveAndResizeOfItsOwner) {
    // One dialog through every owner rectangle of the table on a 1280 x 1024 screen.
    Open(PLACEMENTS[2]);
    for (const Placement& p : PLACEMENTS) {
        if (p.screenWidth != 1280 || p.screenHeight != 1024 || p.panel != 0) continue;
        // No messages are pumped before Where, so the dialog has to follow within the MoveWindow
        // call.
        MoveWindow(owner, p.owner.x, p.owner.y, p.owner.width, p.owner.height, TRUE);
        const POINT at = Where();
        EXPECT_EQ(at.x, p.x) << p.what;
        EXPECT_EQ(at.y, p.y) << p.what;
    }
}

TEST_F(DialogPlacement, ComesBackBesideAnOwnerThatMovedWhileItWasHidden) {
    Open(PLACEMENTS[2]);
    ShowWindow(dialog, SW_HIDE);
    // The screen and the owner now match the first row of the table, so the dialog must come back
    // at 1128, 360 and not where it was hidden.
    portable::PretendDesktopSize(1600, 1200);
    MoveWindow(owner, 480, 360, 640, 480, TRUE);
    ShowWindow(dialog, SW_SHOWNORMAL);
    const POINT at = Where();
    EXPECT_EQ(at.x, 1128);
    EXPECT_EQ(at.y, 360);
}

TEST_F(DialogPlacement, AnUnownedDialogKeepsItsTemplatePosition) {
    portable::PretendDesktopSize(1280, 1024);
    dialog = CreateDialogParamA(nullptr, MAKEINTRESOURCEA(IDD_CONTROLS), nullptr, QuietProc, 0);
    ASSERT_NE(dialog, nullptr);
    const POINT at = Where();
    EXPECT_EQ(at.x, 0);
    EXPECT_EQ(at.y, 0);
    // There is no owner to take this dialog along, so the test destroys it itself.
    DestroyWindow(dialog);
}

}  // namespace

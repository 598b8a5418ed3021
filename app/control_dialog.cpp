// control_dialog.cpp -- the control dialog's procedure: settings shown, edited and written back
#include "app/app.h"
#include "app/particle_field.h"
#include "app/resource.h"
#include "sim/stages/events.h"
#include "sim/state/state.h"
#include "sim/state/window_handles.h"
#include "support/palette.h"

int32_t ReadParticleField(HWND dialog) {
    // Text that is no number (empty, or too large for 32 bits) reads as 0 particles.
    BOOL translated = FALSE;
    const UINT value = GetDlgItemInt(dialog, IDC_PARTICLES, &translated, FALSE);
    return value >= static_cast<UINT>(MAX_PARTICLES) ? MAX_PARTICLES : static_cast<int32_t>(value);
}

namespace {

// Notification of a drop-down list that has just closed: the only one the lists act on.
constexpr WORD LIST_CLOSED = CBN_CLOSEUP;

// A check box counts as on only when it answers BST_CHECKED; indeterminate is off.
int32_t CheckState(HWND dialog, int id) {
    return SendDlgItemMessageA(dialog, id, BM_GETCHECK, 0, 0) == static_cast<LRESULT>(BST_CHECKED)
               ? 1
               : 0;
}

void SetCheck(HWND dialog, int id, int32_t on) {
    SendDlgItemMessageA(dialog, id, BM_SETCHECK, static_cast<WPARAM>(on), 0);
}

void AddListEntry(HWND dialog, int id, const char* label) {
    SendDlgItemMessageA(dialog, id, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(label));
}

void SelectListEntry(HWND dialog, int id, int32_t index) {
    SendDlgItemMessageA(dialog, id, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
}

// The selected row of a list, or -1 when the list answers with no selection.
int32_t ListSelection(HWND dialog, int id, int32_t rows) {
    const LRESULT sel = SendDlgItemMessageA(dialog, id, CB_GETCURSEL, 0, 0);
    return sel >= 0 && sel < rows ? static_cast<int32_t>(sel) : -1;
}

void InitDialog(HWND dialog) {
    SetCheck(dialog, IDC_GRAVITY, gravityOn);
    SetCheck(dialog, IDC_FOLLOW_LEADER, followLeader);
    SetCheck(dialog, IDC_MULTI_LEADERS, multipleLeaders);
    SetCheck(dialog, IDC_PERLIN_FIRE, perlinFire);
    SetCheck(dialog, IDC_RANDOM_EVENTS, randomEvents);
    SetDlgItemInt(dialog, IDC_PARTICLES, static_cast<UINT>(particleCount), FALSE);
    SetCheck(dialog, IDC_FULLSCREEN, fullScreen);
    for (int32_t i = 0; i < COLOR_SCHEME_COUNT; ++i)
        AddListEntry(dialog, IDC_COLOR_SCHEME, colorSchemeNames[i]);
    SelectListEntry(dialog, IDC_COLOR_SCHEME, colorScheme);
    for (int32_t i = 0; i < RESOLUTION_COUNT; ++i)
        AddListEntry(dialog, IDC_RESOLUTION, resolutionTable[i].label);
    SelectListEntry(dialog, IDC_RESOLUTION, resolutionIndex);
}

// A button was clicked (notification 0). Only the switches answer TRUE.
INT_PTR ButtonClicked(HWND dialog, int id) {
    switch (id) {
    case IDC_FULLSCREEN:
        fullScreen = CheckState(dialog, id);
        modeChangePending = 1;
        return TRUE;
    case IDC_GRAVITY:
        gravityOn = CheckState(dialog, id);
        SetGravityFlags(gravityOn != 0);
        return TRUE;
    case IDC_FOLLOW_LEADER: followLeader = CheckState(dialog, id); return TRUE;
    case IDC_MULTI_LEADERS: multipleLeaders = CheckState(dialog, id); return TRUE;
    case IDC_PERLIN_FIRE: perlinFire = CheckState(dialog, id); return TRUE;
    case IDC_RANDOM_EVENTS: randomEvents = CheckState(dialog, id); return TRUE;
    case IDC_AUTHOR:
        ShellExecuteA(nullptr, "open", AUTHOR_MAIL_LINK, nullptr, nullptr, SW_HIDE);
        return FALSE;
    case IDC_MAKER:
        ShellExecuteA(nullptr, "open", MAKER_WEB_PAGE, nullptr, nullptr, SW_HIDE);
        return FALSE;
    default: return FALSE;
    }
}

// Any other notification: the lists act when they close, the edit field on every change.
INT_PTR ControlNotified(HWND dialog, int id, WORD code) {
    switch (id) {
    case IDC_RESOLUTION:
        if (code == LIST_CLOSED) {
            const int32_t sel = ListSelection(dialog, id, RESOLUTION_COUNT);
            if (sel >= 0) {
                resolutionIndex = sel;
                simWidth = resolutionTable[sel].width;
                simHeight = resolutionTable[sel].height;
                modeChangePending = 1;
            }
        }
        return TRUE;
    case IDC_COLOR_SCHEME:
        if (code == LIST_CLOSED) {
            const int32_t sel = ListSelection(dialog, id, COLOR_SCHEME_COUNT);
            if (sel >= 0) {
                colorScheme = sel;
                BuildPalette(sel);
            }
        }
        return TRUE;
    case IDC_PARTICLES: particleCount = ReadParticleField(dialog); return TRUE;
    default: return FALSE;
    }
}

}  // namespace

INT_PTR CALLBACK ControlDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    (void)lParam;
    switch (message) {
    case WM_INITDIALOG: InitDialog(dialog); return TRUE;
    case WM_COMMAND: {
        const int id = LOWORD(wParam);
        const WORD code = HIWORD(wParam);
        return code == 0 ? ButtonClicked(dialog, id) : ControlNotified(dialog, id, code);
    }
    case WM_CLOSE: PostMessageA(mainWindow, WM_CLOSE, 0, 0); return TRUE;
    case WM_KEYDOWN:
        if (wParam != VK_ESCAPE) return FALSE;
        PostMessageA(mainWindow, WM_CLOSE, 0, 0);
        return TRUE;
    default: return FALSE;
    }
}

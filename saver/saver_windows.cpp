// saver_windows.cpp -- cinderwick.scr: the screensaver on Windows, full screen, in a preview, or its settings
#include <cstdio>
#include <cstdlib>

#include "saver/saver.h"
#include "saver/saver_command.h"
#include "saver/saver_registry.h"
#include "saver/saver_resource.h"
#include "sim/state/state.h"
#include "support/palette.h"

namespace {

// How far the pointer may move from where it was at the start before the saver ends.
constexpr LONG POINTER_SLACK = 4;

// Set by RunFullScreen before its window exists and read by FullScreenProc.
POINT pointerAtStart{};

// Posted, so the window is not destroyed while it is still handling the message that ended it.
void EndFullScreen(HWND window) { PostMessageA(window, WM_CLOSE, 0, 0); }

// The full-screen window ends on a key, a button, a move of the pointer and a loss of
// activation; it shows no pointer and refuses to be started again over itself.
LRESULT CALLBACK FullScreenProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN: EndFullScreen(window); return 0;
    case WM_MOUSEMOVE: {
        POINT now{};
        // Windows also sends WM_MOUSEMOVE when the pointer has not moved, for one when a window
        // appears under it, so the position itself is compared. From a start at x = 100, 104 is
        // still borne and 105 ends the saver. Measuring from the start lets slow drift add up.
        GetCursorPos(&now);
        if (std::labs(now.x - pointerAtStart.x) > POINTER_SLACK ||
            std::labs(now.y - pointerAtStart.y) > POINTER_SLACK)
            EndFullScreen(window);
        return 0;
    }
    case WM_ACTIVATEAPP:
        if (wParam == FALSE) EndFullScreen(window);
        break;
    case WM_ACTIVATE:
        if (LOWORD(wParam) == WA_INACTIVE) EndFullScreen(window);
        break;
    // TRUE stops further handling, which might set a pointer again.
    case WM_SETCURSOR: SetCursor(nullptr); return TRUE;
    case WM_SYSCOMMAND:
        // The system uses the low four bits of wParam itself, so they are masked off before
        // comparing.
        if ((wParam & 0xFFF0) == SC_SCREENSAVE) return 0;
        break;
    // Destroying brings WM_DESTROY, which goes on to SaverWindowProc and ends RunSaver.
    case WM_CLOSE: DestroyWindow(window); return 0;
    default: break;
    }
    return SaverWindowProc(window, message, wParam, lParam);
}

int RunFullScreen(HINSTANCE instance) {
    if (!RegisterSaverClass(instance, FullScreenProc)) return 1;
    // Taken before the window is created, since a visible window can get pointer messages from
    // then on, and they would be measured against 0, 0.
    GetCursorPos(&pointerAtStart);
    // Every monitor: the virtual screen's rectangle.
    const int x = GetSystemMetrics(SM_XVIRTUALSCREEN), y = GetSystemMetrics(SM_YVIRTUALSCREEN);
    // The virtual screen spans all monitors. Its left or top is negative when a monitor lies left
    // of or above the primary one.
    const int width = GetSystemMetrics(SM_CXVIRTUALSCREEN);
    const int height = GetSystemMetrics(SM_CYVIRTUALSCREEN);
    HWND window = CreateWindowExA(WS_EX_TOPMOST, SAVER_CLASS, "Cinderwick Screen Saver",
                                  WS_POPUP | WS_VISIBLE, x, y, width, height, nullptr, nullptr,
                                  instance, nullptr);
    if (!window) return 1;
    // Keys reach the window only when it has the focus, and a loss of activation ends it, so it is
    // brought to the front before the fire starts.
    SetForegroundWindow(window);
    SetFocus(window);
    ShowCursor(FALSE);
    if (!StartSaver(window, LoadSaverSettings())) return 1;
    return RunSaver();
}

// The preview fills the client area of the window it is given and ends when that goes.
int RunPreview(HINSTANCE instance, HWND parent) {
    // With the plain SaverWindowProc, keys and pointer moves do not end the preview.
    if (!RegisterSaverClass(instance, nullptr)) return 1;
    RECT client{};
    GetClientRect(parent, &client);
    // As a child it is destroyed together with its parent; the WM_DESTROY that follows ends
    // RunSaver.
    HWND window = CreateWindowExA(0, SAVER_CLASS, "Cinderwick Preview", WS_CHILD | WS_VISIBLE, 0, 0,
                                  client.right, client.bottom, parent, nullptr, instance, nullptr);
    if (!window) return 1;
    if (!StartSaver(window, LoadSaverSettings())) return 1;
    return RunSaver();
}

// ---- The settings dialog ----

void FillSettings(HWND dialog, const SaverSettings& settings) {
    // Entries are added in table order because an entry's index is the scheme's number. The list
    // in the dialog template must not sort.
    for (int32_t i = 0; i < COLOR_SCHEME_COUNT; ++i)
        SendDlgItemMessageA(dialog, IDC_SAVER_SCHEME, CB_ADDSTRING, 0,
                            reinterpret_cast<LPARAM>(colorSchemeNames[i]));
    SendDlgItemMessageA(dialog, IDC_SAVER_SCHEME, CB_SETCURSEL, settings.scheme, 0);
    SendDlgItemMessageA(dialog, IDC_SAVER_RESOLUTION, CB_ADDSTRING, 0,
                        reinterpret_cast<LPARAM>("From the screen"));
    for (int32_t i = 0; i < RESOLUTION_COUNT; ++i)
        SendDlgItemMessageA(dialog, IDC_SAVER_RESOLUTION, CB_ADDSTRING, 0,
                            reinterpret_cast<LPARAM>(resolutionTable[i].label));
    // Entry 0 is AUTO_RESOLUTION, entry n + 1 the table's row n.
    SendDlgItemMessageA(dialog, IDC_SAVER_RESOLUTION, CB_SETCURSEL, settings.resolution + 1, 0);
    // The cast relies on LoadSaverSettings having mended the count, so it is not negative.
    SetDlgItemInt(dialog, IDC_SAVER_PARTICLES, static_cast<UINT>(settings.particles), FALSE);
    // Five characters are enough for 10000 but still allow 99999, so ReadSettings checks the
    // range.
    SendDlgItemMessageA(dialog, IDC_SAVER_PARTICLES, EM_LIMITTEXT, 5, 0);
    for (int32_t i = 0; i < SAVER_SWITCH_COUNT; ++i)
        CheckDlgButton(dialog, IDC_SAVER_SWITCH + i,
                       settings.*saverSwitches[i].field ? BST_CHECKED : BST_UNCHECKED);
}

// What the dialog shows; false, with the particle field selected, when its count is out of range.
bool ReadSettings(HWND dialog, SaverSettings* settings) {
    BOOL number = FALSE;
    // Read as unsigned; number stays FALSE when the field is empty or its number is too large for
    // a UINT.
    const UINT particles = GetDlgItemInt(dialog, IDC_SAVER_PARTICLES, &number, FALSE);
    if (!number || particles > static_cast<UINT>(MAX_PARTICLES)) {
        MessageBoxA(dialog, "The number of particles is 0 to 10000.", "Cinderwick Screen Saver",
                    MB_OK | MB_ICONEXCLAMATION);
        SetFocus(GetDlgItem(dialog, IDC_SAVER_PARTICLES));
        // 0 to -1 selects the whole text, so that typing replaces it.
        SendDlgItemMessageA(dialog, IDC_SAVER_PARTICLES, EM_SETSEL, 0, -1);
        return false;
    }
    settings->particles = static_cast<int32_t>(particles);
    settings->scheme =
        static_cast<int32_t>(SendDlgItemMessageA(dialog, IDC_SAVER_SCHEME, CB_GETCURSEL, 0, 0));
    // Undoes the shift made in FillSettings: entry 0 gives -1, AUTO_RESOLUTION, and entry 3 gives
    // row 2.
    settings->resolution = static_cast<int32_t>(SendDlgItemMessageA(dialog, IDC_SAVER_RESOLUTION,
                                                                    CB_GETCURSEL, 0, 0)) -
                           1;
    for (int32_t i = 0; i < SAVER_SWITCH_COUNT; ++i)
        settings->*saverSwitches[i].field =
            IsDlgButtonChecked(dialog, IDC_SAVER_SWITCH + i) == BST_CHECKED ? 1 : 0;
    // A list with nothing selected answers CB_ERR, which is -1. The scheme is then -1 and the
    // resolution -2, and both are put back to their defaults here.
    MendSettings(settings);
    return true;
}

INT_PTR CALLBACK SettingsProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
    // TRUE lets the system give the focus to the dialog's first control.
    case WM_INITDIALOG: FillSettings(dialog, LoadSaverSettings()); return TRUE;
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK) {
            SaverSettings settings = LoadSaverSettings();
            // A bad count leaves the dialog open for another try, with nothing stored.
            if (!ReadSettings(dialog, &settings)) return TRUE;
            // A failed save is told to the user, and the dialog closes all the same.
            if (!SaveSaverSettings(settings))
                MessageBoxA(dialog, "The settings could not be kept in the registry.",
                            "Cinderwick Screen Saver", MB_OK | MB_ICONEXCLAMATION);
            EndDialog(dialog, IDOK);
            return TRUE;
        }
        // Esc and the close button arrive here too, as IDCANCEL; nothing is stored.
        if (LOWORD(wParam) == IDCANCEL) {
            EndDialog(dialog, IDCANCEL);
            return TRUE;
        }
        break;
    default: break;
    }
    // FALSE leaves the message to the dialog's default handling.
    return FALSE;
}

int RunSettings(HINSTANCE instance, HWND owner) {
    const INT_PTR answer =
        DialogBoxParamA(instance, MAKEINTRESOURCEA(IDD_SAVER_SETTINGS), owner, SettingsProc, 0);
    // -1 means the dialog could not be shown. OK and Cancel both count as success.
    return answer == -1 ? 1 : 0;
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int showCommand) {
    (void)previous;
    (void)showCommand;
    const SaverCommand command = ParseSaverCommand(commandLine);
    // Without a handle on the command line this is null, for which IsWindow is false.
    HWND given = reinterpret_cast<HWND>(command.window);
    switch (command.mode) {
    case SaverMode::FULL_SCREEN: return RunFullScreen(instance);
    case SaverMode::PREVIEW:
        // A window that is not there gives the settings, as any bad argument does.
        if (IsWindow(given)) return RunPreview(instance, given);
        return RunSettings(instance, nullptr);
    // The settings open without an owner when the one named is gone.
    default: return RunSettings(instance, IsWindow(given) ? given : nullptr);
    }
}

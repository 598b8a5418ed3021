// render_input.cpp -- keys, clicks, typing and check boxes for the headless renderer
#include "tools/render/render_input.h"

#include "app/resource.h"
#include "platform/platform.h"
#include "sim/state/window_handles.h"

namespace {

// The last scripted pointer position, in client pixels; button messages carry it as
// Windows' do.
int32_t pointerX = 0, pointerY = 0;

LPARAM PointerParam(int64_t x, int64_t y) {
    return static_cast<LPARAM>((static_cast<uint32_t>(y & 0xFFFF) << 16) |
                               static_cast<uint32_t>(x & 0xFFFF));
}

void PressKey(WPARAM key) {
    // Repeat count 1, as a single press sends it.
    SendMessageA(mainWindow, WM_KEYDOWN, key, 1);
    SendMessageA(mainWindow, WM_KEYUP, key, static_cast<LPARAM>(0xC0000001u));
}

// Sets a check box to the wanted state and clicks it, as a user's click on an automatic
// check box that changes its state reaches the dialog procedure.
void SetCheckBox(int id, int64_t on) {
    SendDlgItemMessageA(controlDialog, id, BM_SETCHECK, on ? BST_CHECKED : BST_UNCHECKED, 0);
    SendMessageA(controlDialog, WM_COMMAND,
                 static_cast<WPARAM>(id) | (static_cast<WPARAM>(BN_CLICKED) << 16),
                 reinterpret_cast<LPARAM>(GetDlgItem(controlDialog, id)));
}

}  // namespace

bool ApplyScriptedInput(const ScriptedInput& in, std::string& error) {
    if (!mainWindow || !controlDialog) {
        error = "scripted input needs the main window and the control dialog";
        return false;
    }
    switch (in.action) {
    case ScriptedInput::Freeze: PressKey(VK_SPACE); break;
    case ScriptedInput::Comet: PressKey(VK_RETURN); break;
    case ScriptedInput::Emitter: PressKey(VK_BACK); break;
    case ScriptedInput::Explode:
        pointerX = static_cast<int32_t>(in.a);
        pointerY = static_cast<int32_t>(in.b);
        SendMessageA(mainWindow, WM_RBUTTONDOWN, MK_RBUTTON, PointerParam(in.a, in.b));
        SendMessageA(mainWindow, WM_RBUTTONUP, 0, PointerParam(in.a, in.b));
        break;
    case ScriptedInput::Mouse:
        pointerX = static_cast<int32_t>(in.a);
        pointerY = static_cast<int32_t>(in.b);
        SendMessageA(mainWindow, WM_MOUSEMOVE, 0, PointerParam(in.a, in.b));
        break;
    case ScriptedInput::Down:
        SendMessageA(mainWindow, WM_LBUTTONDOWN, MK_LBUTTON, PointerParam(pointerX, pointerY));
        break;
    case ScriptedInput::Up:
        SendMessageA(mainWindow, WM_LBUTTONUP, 0, PointerParam(pointerX, pointerY));
        break;
    case ScriptedInput::Count: {
        // Typed into the digits-only field; the dialog reads it back at each notification.
        const std::string digits = std::to_string(in.a);
        SetDlgItemTextA(controlDialog, IDC_PARTICLES, digits.c_str());
        break;
    }
    case ScriptedInput::Gravity: SetCheckBox(IDC_GRAVITY, in.a); break;
    case ScriptedInput::Follow: SetCheckBox(IDC_FOLLOW_LEADER, in.a); break;
    case ScriptedInput::Multi: SetCheckBox(IDC_MULTI_LEADERS, in.a); break;
    case ScriptedInput::Perlin: SetCheckBox(IDC_PERLIN_FIRE, in.a); break;
    case ScriptedInput::Random: SetCheckBox(IDC_RANDOM_EVENTS, in.a); break;
    case ScriptedInput::Scheme:
        // The list closes on that row, the one notification the dialog acts on.
        SendDlgItemMessageA(controlDialog, IDC_COLOR_SCHEME, CB_SETCURSEL,
                            static_cast<WPARAM>(in.a), 0);
        SendMessageA(
            controlDialog, WM_COMMAND,
            static_cast<WPARAM>(IDC_COLOR_SCHEME) | (static_cast<WPARAM>(CBN_CLOSEUP) << 16),
            reinterpret_cast<LPARAM>(GetDlgItem(controlDialog, IDC_COLOR_SCHEME)));
        break;
    }
    return true;
}

// dialog_controls.cpp -- the control windows of a dialog: messages, keys, focus and the mouse
#include <algorithm>
#include <cmath>

#include "platform/portable/win32/dialog/dialog_layout.h"
#include "platform/portable/win32/dialog/dialog_internal.h"

namespace portable {

namespace {

constexpr WPARAM KEY_F4 = 0x73;

// Client coordinates of a mouse message, as signed 16-bit words (a captured pointer may
// be left of or above the window).
POINT MousePoint(LPARAM lParam) {
    return POINT{static_cast<int16_t>(LOWORD(lParam)), static_cast<int16_t>(HIWORD(lParam))};
}

int32_t DroppedCombo(const DialogModel& model) {
    for (int32_t i = 0; i < model.Count(); ++i) {
        if (model.Control(i).dropped) return i;
    }
    return -1;
}

// The caret offset nearest to a point of the dialog, from the renderer's last layout of
// the field; the end of the text when the field was never drawn.
int32_t CaretAt(const DialogState& state, int32_t index, int32_t x) {
    const int32_t length = static_cast<int32_t>(state.model->Control(index).text.size());
    if (index >= static_cast<int32_t>(state.caretPositions.size())) return length;
    const std::vector<float>& positions = state.caretPositions[index];
    if (positions.size() != static_cast<size_t>(length) + 1) return length;
    int32_t best = 0;
    for (int32_t i = 1; i <= length; ++i) {
        if (std::fabs(positions[i] - x) < std::fabs(positions[best] - x)) best = i;
    }
    return best;
}

void MouseDown(DialogState& state, int32_t index, int32_t x, int32_t y) {
    DialogModel& model = *state.model;
    const DialogControl& control = model.Control(index);
    if (control.dropped) {
        // An open list holds the mouse: a row is taken when the button comes up on it; the
        // face closes the list; anywhere else dismisses it.
        const int32_t row = ComboListRowAt(control, x, y);
        if (row >= 0) model.HighlightRow(index, row);
        else model.CloseList(index, -1);
        return;
    }
    switch (control.kind) {
    case ControlKind::CheckBox:
    case ControlKind::PushButton:
        model.SetFocus(index);  // a button takes the focus when pressed, clicks when let go
        model.SetPushed(index, true);
        break;
    case ControlKind::ComboBox: model.Click(index); break;
    case ControlKind::Edit: model.Click(index, CaretAt(state, index, x)); break;
    default: break;
    }
}

void MouseMove(DialogState& state, int32_t index, int32_t x, int32_t y, bool buttonDown) {
    DialogModel& model = *state.model;
    const DialogControl& control = model.Control(index);
    if (control.dropped) {
        const int32_t row = ComboListRowAt(control, x, y);
        if (row >= 0) model.HighlightRow(index, row);
        return;
    }
    if (buttonDown && state.capture == state.controls[index] &&
        (control.kind == ControlKind::CheckBox || control.kind == ControlKind::PushButton)) {
        model.SetPushed(index, ControlRect(control).Contains(x, y));
    }
}

void MouseUp(DialogState& state, int32_t index, int32_t x, int32_t y) {
    DialogModel& model = *state.model;
    const DialogControl& control = model.Control(index);
    if (control.dropped) {
        const int32_t row = ComboListRowAt(control, x, y);
        if (row >= 0) model.CloseList(index, row);
        return;
    }
    if (control.kind == ControlKind::CheckBox || control.kind == ControlKind::PushButton) {
        const bool wasPushed = control.pushed;
        model.SetPushed(index, false);
        if (wasPushed && ControlRect(control).Contains(x, y)) model.Click(index);
    }
}

// Messages that only read a control's state: they change nothing that is drawn.
bool OnlyReads(UINT message) {
    switch (message) {
    case BM_GETCHECK:
    case CB_GETCOUNT:
    case CB_GETCURSEL:
    case CB_GETLBTEXT:
    case CB_GETLBTEXTLEN:
    case CB_GETDROPPEDSTATE: return true;
    default: return false;
    }
}

bool IsControlOf(const DialogState& state, HWND window) {
    return window && DialogOf(window) == &state && ControlIndexOf(state, window) >= 0;
}

}  // namespace

LRESULT CALLBACK ControlWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    DialogState* state = DialogOf(window);
    const int32_t index = state ? ControlIndexOf(*state, window) : -1;
    if (index < 0) return DefWindowProcA(window, message, wParam, lParam);
    Busy busy(*state);
    DialogModel& model = *state->model;
    const PixelRect rect = ControlRect(model.Control(index));
    const POINT point = MousePoint(lParam);
    LRESULT result = 0;
    if (!OnlyReads(message)) Invalidate(*state);
    switch (message) {
    case BM_GETCHECK:
    case BM_SETCHECK:
    case BM_CLICK:
    case CB_ADDSTRING:
    case CB_GETCOUNT:
    case CB_GETCURSEL:
    case CB_GETLBTEXT:
    case CB_GETLBTEXTLEN:
    case CB_RESETCONTENT:
    case CB_SETCURSEL:
    case CB_SHOWDROPDOWN:
    case CB_GETDROPPEDSTATE: result = model.Send(index, message, wParam, lParam); break;
    case WM_KEYDOWN: model.KeyDown(static_cast<int32_t>(wParam), ShiftHeld()); break;
    case WM_SYSKEYDOWN:
        // Alt+Down and Alt+Up open and close a drop-down list; Alt+F4 closes the dialog.
        if (wParam == static_cast<WPARAM>(VK_DOWN) || wParam == static_cast<WPARAM>(VK_UP)) {
            model.KeyDown(static_cast<int32_t>(KEY_F4), false);
        } else if (wParam == KEY_F4) {
            SendMessageA(state->window, WM_CLOSE, 0, 0);
        }
        break;
    case WM_KEYUP: model.KeyUp(static_cast<int32_t>(wParam)); break;
    case WM_CHAR: model.Char(static_cast<uint8_t>(wParam)); break;
    case WM_SETFOCUS:
        if (model.Focus() != index) model.SetFocus(index);
        break;
    case WM_KILLFOCUS:
        // The focus leaves the dialog (or goes to the dialog window itself): the control
        // says so, and the dialog remembers it for its next activation.
        if (!IsControlOf(*state, reinterpret_cast<HWND>(wParam)) && model.Focus() == index) {
            state->savedFocus = index;
            model.SetFocus(-1);
        }
        break;
    case WM_LBUTTONDOWN:
        MouseDown(*state, index, rect.x + point.x, rect.y + point.y);
        if (!state->dead) SyncFocus(*state);
        break;
    case WM_MOUSEMOVE:
        MouseMove(*state, index, rect.x + point.x, rect.y + point.y, (wParam & MK_LBUTTON) != 0);
        break;
    case WM_LBUTTONUP:
        MouseUp(*state, index, rect.x + point.x, rect.y + point.y);
        if (!state->dead) SyncFocus(*state);
        break;
    default: result = DefWindowProcA(window, message, wParam, lParam); break;
    }
    return result;
}

bool DialogInput(HWND dialog, DialogInputKind kind, int32_t x, int32_t y) {
    DialogState* state = DialogOf(dialog);
    if (!state) return false;
    Busy busy(*state);
    Invalidate(*state);
    switch (kind) {
    case DialogInputKind::MOVE:
    case DialogInputKind::LEFT_DOWN:
    case DialogInputKind::LEFT_UP: {
        const bool motion = kind == DialogInputKind::MOVE;
        state->mouseX = x;
        state->mouseY = y;
        if (kind == DialogInputKind::LEFT_DOWN) {
            state->mouseDown = true;
            state->mousePressed = true;
        } else if (kind == DialogInputKind::LEFT_UP) {
            state->mouseDown = false;
        }
        // The window under the pointer gets the message, unless one holds the mouse: the
        // control pressed, or the combo box whose list is open.
        const DialogModel& model = *state->model;
        HWND target = LiveWindow(state->capture);
        if (!target) {
            const int32_t dropped = DroppedCombo(model);
            const int32_t under = dropped >= 0 ? dropped : ControlAt(model, x, y);
            target = under >= 0 ? state->controls[under] : dialog;
        }
        const int32_t index = ControlIndexOf(*state, target);
        const PixelRect rect = index >= 0 ? ControlRect(model.Control(index)) : PixelRect{};
        const UINT message =
            motion ? WM_MOUSEMOVE
                   : (kind == DialogInputKind::LEFT_DOWN ? WM_LBUTTONDOWN : WM_LBUTTONUP);
        const WPARAM buttons = state->mouseDown ? MK_LBUTTON : 0;
        PostMessageA(target, message, buttons, MAKELPARAM(x - rect.x, y - rect.y));
        if (kind == DialogInputKind::LEFT_DOWN && index >= 0) state->capture = target;
        if (kind == DialogInputKind::LEFT_UP) state->capture = nullptr;
        return true;
    }
    case DialogInputKind::SWALLOWED: return true;
    case DialogInputKind::POINTER_GONE: state->mouseX = state->mouseY = -1; return false;
    default: return false;  // keys become WM_KEYDOWN and WM_KEYUP to the focused control
    }
}

}  // namespace portable

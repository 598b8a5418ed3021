// dialog_internal.h -- the record behind a portable dialog window, shared by the dialog's files
//
// Included by dialog.cpp, dialog_controls.cpp and dialog_imgui.cpp only (the layer's private
// include directory).
#pragma once

#include <memory>
#include <vector>

#include "platform/portable/api/dialog.h"
#include "platform/portable/win32/dialog/dialog_model.h"
#include "platform/portable/win32/layer.h"

namespace portable {

struct DialogState {
    HWND window = nullptr;
    DLGPROC procedure = nullptr;
    std::unique_ptr<DialogModel> model;
    std::vector<HWND> controls;  // one child window per model control, same index
    int32_t savedFocus = -1;     // the control to give the focus back to on activation

    // The mouse: the control that took the button (it gets the moves and the release,
    // as a captured window does) and where the pointer was last.
    HWND capture = nullptr;
    int32_t mouseX = -1, mouseY = -1;
    bool mouseDown = false;
    bool mousePressed = false;  // a press came since the last frame

    // Caret offsets of the edit field's characters, in pixels from its text origin, as the
    // renderer last laid them out (for placing the caret where the field is clicked).
    std::vector<std::vector<float>> caretPositions;

    DialogRenderer* renderer = nullptr;
    int32_t busy = 0;   // dialog calls in progress that must not see the record freed
    bool dead = false;  // the window is gone; free the record when no call is in progress
};

// Keeps the record alive while a call that may reach the dialog procedure runs; the last
// one out frees a record whose window was destroyed meanwhile.
class Busy {
public:
    explicit Busy(DialogState& state) : state_(state) { ++state_.busy; }
    ~Busy() {
        if (--state_.busy == 0 && state_.dead) delete &state_;
    }
    Busy(const Busy&) = delete;
    Busy& operator=(const Busy&) = delete;

private:
    DialogState& state_;
};

// Whether a Shift key is held now, as GetKeyState would tell.
inline bool ShiftHeld() { return HostKeysHeld().shift; }

// The dialog record of a dialog window or of one of its controls, or null.
DialogState* DialogOf(HWND window);
// The index of a control window in its dialog, or -1.
int32_t ControlIndexOf(const DialogState& state, HWND control);
// Gives the platform's keyboard focus to the control the model has focused.
void SyncFocus(DialogState& state);
// Marks the dialog for drawing at the next pump of the event loop.
void Invalidate(DialogState& state);

// The window procedure of every control window (dialog_controls.cpp).
LRESULT CALLBACK ControlWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// What an event of the host's means to a dialog (host.h's DialogEventHook tells): the pointer
// moving, the left button pressed or let go at (x, y) in the dialog's pixels; another button,
// the wheel or text, which the dialog takes and ignores (characters come from the keys
// through TranslateMessage, as on Windows); the pointer gone from the window; anything else.
enum class DialogInputKind { MOVE, LEFT_DOWN, LEFT_UP, SWALLOWED, POINTER_GONE, OTHER };
// The mouse becomes messages to the control windows. True when the event is taken: the
// window's default translation into messages does not run.
bool DialogInput(HWND dialog, DialogInputKind kind, int32_t x, int32_t y);

}  // namespace portable

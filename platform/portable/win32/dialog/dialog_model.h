// dialog_model.h -- a dialog's controls and their state, with Windows' notifications
//
// The model knows nothing of windows or screens: it is built from a dialog template, takes
// the control messages (BM_*, CB_*), the dialog item calls (Set/GetDlgItemText and Int)
// and the user's actions (clicks, keys, characters, opening and closing a list), and
// reports every WM_COMMAND notification a Windows control would send to its dialog
// through one callback, in Windows' order. dialog.cpp wraps it in windows; dialog_imgui.cpp
// draws it and turns mouse input into the actions below.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/portable/win32/resource_data.h"

namespace portable {

enum class ControlKind { GroupBox, CheckBox, PushButton, Static, ComboBox, Edit, Other };

struct DialogControl {
    int32_t id = -1;
    ControlKind kind = ControlKind::Other;
    uint32_t style = 0;
    int16_t x = 0, y = 0, cx = 0, cy = 0;  // dialog units, from the template
    std::string text;                      // caption, or the edit field's contents

    // Check boxes: BST_UNCHECKED, BST_CHECKED or (three-state boxes) BST_INDETERMINATE.
    int32_t check = 0;
    // Buttons: held down by the mouse or the space bar, drawn pushed in.
    bool pushed = false;

    // Combo boxes: the list, the selected row (-1 for none), whether the list is open and
    // the row the pointer or the arrow keys highlight in the open list.
    std::vector<std::string> items;
    int32_t selection = -1;
    bool dropped = false;
    int32_t highlight = -1;

    // Edit fields: caret and the other end of the selection, as character offsets.
    int32_t caret = 0;
    int32_t anchor = 0;
};

// Receives each notification: the index of the control that sends it (-1 for the command
// ids IDOK and IDCANCEL when no control has them), its id, and the notification code.
// The dialog procedure sees it as WM_COMMAND with MAKEWPARAM(id, code).
using DialogNotify = std::function<void(int32_t index, int32_t id, uint16_t code)>;

class DialogModel {
public:
    explicit DialogModel(const DialogTemplate& dialogTemplate);

    void SetNotify(DialogNotify notify) { notify_ = std::move(notify); }

    int32_t Count() const { return static_cast<int32_t>(controls_.size()); }
    const DialogControl& Control(int32_t index) const { return controls_[index]; }
    // The first control with the id, or -1.
    int32_t IndexOf(int32_t id) const;

    // A control message (BM_*, CB_*) to the control at index; the result is what the
    // Windows control returns, 0 for a message the control does not know.
    intptr_t Send(int32_t index, uint32_t message, uintptr_t wParam, intptr_t lParam);

    // SetDlgItemTextA / GetDlgItemTextA. Setting an edit field's text notifies EN_UPDATE
    // and EN_CHANGE, also when the text stays the same. GetText copies at most size - 1
    // characters and a terminating zero, and returns the number copied.
    void SetText(int32_t index, const char* text);
    int32_t GetText(int32_t index, char* buffer, int32_t size) const;
    // SetDlgItemInt / GetDlgItemInt: the number as decimal text; reading skips leading
    // blanks and stops at the first character that is no digit. No digit, or a value
    // outside the unsigned (or signed) 32-bit range, gives 0 with *translated FALSE.
    void SetInt(int32_t index, uint32_t value, bool isSigned);
    uint32_t GetInt(int32_t index, int32_t* translated, bool isSigned) const;

    // Keyboard focus: the control's index or -1. Moving it sends the losing control's
    // kill-focus notification before the gaining control's set-focus notification; an
    // edit field that gains the focus this way has all its text selected.
    int32_t Focus() const { return focus_; }
    void SetFocus(int32_t index);
    // The first control that takes the focus from the Tab key, or -1.
    int32_t FirstTabStop() const;
    // The next (or previous) WS_TABSTOP control after `from`, wrapping around.
    int32_t NextTabStop(int32_t from, bool backwards) const;

    // The user's actions. Click: a mouse click on the control (focus, then what the
    // control does: a check box toggles and notifies BN_CLICKED, a combo box opens or
    // closes its list, an edit field puts its caret at `caret` when it is 0 or more).
    void Click(int32_t index, int32_t caret = -1);
    // Holds a button down or lets it go without clicking (drawn state only).
    void SetPushed(int32_t index, bool pushed);
    // Opens a combo box's list (CBN_DROPDOWN), or closes it: with pick >= 0 that row is
    // chosen (CBN_SELCHANGE if it differs, CBN_SELENDOK), with -1 the list is dismissed
    // (CBN_SELENDCANCEL); either way CBN_CLOSEUP follows.
    void OpenList(int32_t index);
    void CloseList(int32_t index, int32_t pick);
    void HighlightRow(int32_t index, int32_t row);

    // A key pressed or released, and a character typed; they go to the focused control.
    // `vk` is the Windows virtual-key code.
    void KeyDown(int32_t vk, bool shift);
    void KeyUp(int32_t vk);
    void Char(uint8_t character);

    // The dialog manager's part of a key press (IsDialogMessageA): Tab and Shift+Tab move
    // the focus; Escape sends IDCANCEL and Enter the focused push button or IDOK, unless
    // the focused control's open list takes them; the arrow keys move between the buttons
    // of a group. Returns true when the key was used so; false when it belongs to the
    // focused control.
    bool DialogKey(int32_t vk, bool shift);

private:
    void Notify(int32_t index, uint16_t code);
    void Activate(int32_t index);  // a button clicked: toggle, BN_CLICKED
    void ReplaceSelection(DialogControl& edit, int32_t index, const std::string& text);
    void EditKey(DialogControl& edit, int32_t index, int32_t vk, bool shift);
    void ComboKey(DialogControl& combo, int32_t index, int32_t vk);
    int32_t NextInGroup(int32_t from, bool backwards) const;
    bool TakesFocus(int32_t index) const;

    std::vector<DialogControl> controls_;
    DialogNotify notify_;
    int32_t focus_ = -1;
};

}  // namespace portable

// dialog_model.cpp -- check boxes, buttons, drop-down lists and edit fields of a dialog
#include "platform/portable/win32/dialog/dialog_model.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

#include "platform/portable/api/controls.h"

namespace portable {

namespace {

// The virtual-key codes the controls and the dialog manager react to.
enum Key : int32_t {
    KEY_TAB = 0x09,
    KEY_RETURN = 0x0D,
    KEY_ESCAPE = 0x1B,
    KEY_SPACE = 0x20,
    KEY_PRIOR = 0x21,
    KEY_NEXT = 0x22,
    KEY_END = 0x23,
    KEY_HOME = 0x24,
    KEY_LEFT = 0x25,
    KEY_UP = 0x26,
    KEY_RIGHT = 0x27,
    KEY_DOWN = 0x28,
    KEY_DELETE = 0x2E,
    KEY_F4 = 0x73,
};

constexpr uint32_t STYLE_VISIBLE = 0x10000000;   // WS_VISIBLE
constexpr uint32_t STYLE_DISABLED = 0x08000000;  // WS_DISABLED
constexpr char CHAR_BACKSPACE = 8;
// An edit field's default text limit on Windows.
constexpr size_t EDIT_LIMIT = 30000;
// Rows a Page Up or Page Down moves in a drop-down list.
constexpr int32_t LIST_PAGE = 8;

// A numeric class ordinal wins; the class name is consulted only when the ordinal is 0, and strcmp
// makes that match case-sensitive. What matches no case becomes Other, which takes no focus and
// answers 0 to every message.
ControlKind KindOf(const DialogItem& item) {
    uint16_t ordinal = item.classOrdinal;
    if (ordinal == 0 && item.className) {
        static const struct {
            const char* name;
            uint16_t ordinal;
        } CLASS_NAMES[] = {{"BUTTON", CLASS_ORDINAL_BUTTON},
                           {"EDIT", CLASS_ORDINAL_EDIT},
                           {"STATIC", CLASS_ORDINAL_STATIC},
                           {"COMBOBOX", CLASS_ORDINAL_COMBOBOX}};
        for (const auto& known : CLASS_NAMES) {
            if (std::strcmp(item.className, known.name) == 0) ordinal = known.ordinal;
        }
    }
    switch (ordinal) {
    case CLASS_ORDINAL_BUTTON:
        // The button type is a number in the low bits of the style, not a set of flags, so it must
        // be masked out before comparing: BS_AUTOCHECKBOX combined with WS_TABSTOP still selects
        // CheckBox.
        switch (item.style & BS_TYPEMASK) {
        case BS_PUSHBUTTON:
        case BS_DEFPUSHBUTTON: return ControlKind::PushButton;
        case BS_CHECKBOX:
        case BS_AUTOCHECKBOX:
        case BS_3STATE:
        case BS_AUTO3STATE: return ControlKind::CheckBox;
        case BS_GROUPBOX: return ControlKind::GroupBox;
        default: return ControlKind::Other;
        }
    case CLASS_ORDINAL_EDIT: return ControlKind::Edit;
    case CLASS_ORDINAL_STATIC: return ControlKind::Static;
    case CLASS_ORDINAL_COMBOBOX: return ControlKind::ComboBox;
    default: return ControlKind::Other;
    }
}

bool IsThreeState(const DialogControl& control) {
    const uint32_t type = control.style & BS_TYPEMASK;
    return type == BS_3STATE || type == BS_AUTO3STATE;
}

// Group boxes share the BUTTON class but are left out, so Send, the Space key and the arrow keys
// pass them by.
bool IsButton(const DialogControl& control) {
    return control.kind == ControlKind::CheckBox || control.kind == ControlKind::PushButton;
}

}  // namespace

// Copies the items in template order. That order is the tab order and decides the extent of
// groups, and the index of a control here is also the index of its child window in DialogState.
// Null item text becomes an empty string.
DialogModel::DialogModel(const DialogTemplate& dialogTemplate) {
    for (int32_t i = 0; i < dialogTemplate.itemCount; ++i) {
        const DialogItem& item = dialogTemplate.items[i];
        DialogControl control;
        control.id = item.id;
        control.kind = KindOf(item);
        control.style = item.style;
        control.x = item.x;
        control.y = item.y;
        control.cx = item.cx;
        control.cy = item.cy;
        control.text = item.text ? item.text : "";
        controls_.push_back(control);
    }
}

// Ids need not be unique: with duplicates the first in template order is found. DialogKey passes a
// result of -1 on to the callback.
int32_t DialogModel::IndexOf(int32_t id) const {
    for (int32_t i = 0; i < Count(); ++i) {
        if (controls_[i].id == id) return i;
    }
    return -1;
}

// Does nothing while no callback is set. The callback may call back into the model, so callers
// finish the state it should see before they notify.
void DialogModel::Notify(int32_t index, uint16_t code) {
    if (!notify_) return;
    const int32_t id = index >= 0 ? controls_[index].id : -1;
    notify_(index, id, code);
}

// An index out of range, a message the control does not handle and a control that is neither
// button nor combo box all answer 0.
intptr_t DialogModel::Send(int32_t index, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    if (index < 0 || index >= Count()) return 0;
    DialogControl& control = controls_[index];
    if (IsButton(control)) {
        switch (message) {
        case BM_GETCHECK: return control.kind == ControlKind::CheckBox ? control.check : 0;
        case BM_SETCHECK:
            // Windows clips the state to what the box can show: a two-state box takes
            // any non-zero state as checked.
            if (control.kind == ControlKind::CheckBox) {
                // Passing 5 to a two-state box stores 1 and to a three-state box stores 2.
                // Activate relies on this range when it steps to the next state.
                const uintptr_t most = IsThreeState(control) ? BST_INDETERMINATE : BST_CHECKED;
                control.check = static_cast<int32_t>(std::min(wParam, most));
            }
            return 0;
        // Takes the same path as a mouse click, so it also moves the focus and does nothing on a
        // hidden or disabled button.
        case BM_CLICK: Click(index); return 0;
        default: return 0;
        }
    }
    if (control.kind != ControlKind::ComboBox) return 0;
    const int32_t count = static_cast<int32_t>(control.items.size());
    // The detour through the signed type turns a wParam of -1 back into row -1, which the range
    // checks below then reject.
    const int32_t row = static_cast<int32_t>(static_cast<intptr_t>(wParam));
    switch (message) {
    case CB_ADDSTRING: {
        const char* text = reinterpret_cast<const char*>(lParam);
        if (!text) return CB_ERR;
        control.items.emplace_back(text);
        // The count was taken before the append, so it is the index of the new row: adding to a
        // list of 2 rows answers 2.
        return count;
    }
    case CB_GETCOUNT: return count;
    case CB_GETCURSEL: return control.selection;
    case CB_SETCURSEL:
        // An index outside the list clears the selection and answers CB_ERR.
        control.selection = row >= 0 && row < count ? row : -1;
        // An open list shows the highlight rather than the selection, so both must move together
        // here.
        if (control.dropped) control.highlight = control.selection;
        return control.selection >= 0 ? control.selection : CB_ERR;
    case CB_GETLBTEXTLEN:
        return row >= 0 && row < count ? static_cast<intptr_t>(control.items[row].size()) : CB_ERR;
    case CB_GETLBTEXT: {
        char* buffer = reinterpret_cast<char*>(lParam);
        if (row < 0 || row >= count || !buffer) return CB_ERR;
        // The caller's buffer must hold the length from CB_GETLBTEXTLEN plus one byte, since the
        // terminating zero is copied too. The answer does not count that zero.
        std::memcpy(buffer, control.items[row].c_str(), control.items[row].size() + 1);
        return static_cast<intptr_t>(control.items[row].size());
    }
    case CB_RESETCONTENT:
        control.items.clear();
        // Selection and highlight must never name a row that is gone: GetText indexes the rows
        // with the selection after checking only that it is not negative.
        control.selection = -1;
        control.highlight = -1;
        return CB_OKAY;
    case CB_SHOWDROPDOWN:
        if (wParam) OpenList(index);
        else CloseList(index, -1);
        return 1;
    case CB_GETDROPPEDSTATE: return control.dropped ? 1 : 0;
    default: return 0;
    }
}

// Null counts as empty text. For an edit field, text over the limit is cut, whereas
// ReplaceSelection refuses an edit that would exceed it. Setting text from code sends the same two
// notifications as typing does.
void DialogModel::SetText(int32_t index, const char* text) {
    if (index < 0 || index >= Count()) return;
    DialogControl& control = controls_[index];
    control.text = text ? text : "";
    if (control.kind == ControlKind::Edit) {
        if (control.text.size() > EDIT_LIMIT) control.text.resize(EDIT_LIMIT);
        // The old offsets may lie beyond the end of the new text, and ReplaceSelection needs both
        // within it.
        control.caret = control.anchor = 0;
        Notify(index, EN_UPDATE);
        Notify(index, EN_CHANGE);
    }
}

// Answers the number of characters copied, without the terminating zero. With bad arguments the
// buffer is left untouched; otherwise it is terminated, even when the text is cut.
int32_t DialogModel::GetText(int32_t index, char* buffer, int32_t size) const {
    if (index < 0 || index >= Count() || !buffer || size <= 0) return 0;
    const DialogControl& control = controls_[index];
    // A drop-down list's text is its selected row.
    const std::string& text =
        control.kind == ControlKind::ComboBox
            ? (control.selection >= 0 ? control.items[control.selection] : std::string())
            : control.text;
    // One byte is kept for the terminating zero: a 10-character text and a size of 4 copy 3
    // characters.
    const int32_t copied = std::min(static_cast<int32_t>(text.size()), size - 1);
    std::memcpy(buffer, text.data(), static_cast<size_t>(copied));
    buffer[copied] = '\0';
    return copied;
}

void DialogModel::SetInt(int32_t index, uint32_t value, bool isSigned) {
    // The longest result, -2147483648, takes 11 characters and the terminating zero.
    char text[16];
    if (isSigned) std::snprintf(text, sizeof text, "%d", static_cast<int32_t>(value));
    else std::snprintf(text, sizeof text, "%u", value);
    SetText(index, text);
}

// Reads leading spaces, a sign if isSigned, then digits up to the first other character, so "12ab"
// gives 12. Since 0 is also a valid value, only translated, which may be null, tells a failure
// apart.
uint32_t DialogModel::GetInt(int32_t index, int32_t* translated, bool isSigned) const {
    if (translated) *translated = 0;
    char text[64];  // more digits than this overflow anyway
    if (GetText(index, text, sizeof text) == 0) return 0;
    const char* p = text;
    while (*p == ' ') ++p;
    bool negative = false;
    if (isSigned && (*p == '-' || *p == '+')) negative = *p++ == '-';
    if (!std::isdigit(static_cast<unsigned char>(*p))) return 0;
    // The negative range reaches one further than the positive: -2147483648 is accepted while
    // 2147483648 is not.
    const uint64_t most = isSigned ? (negative ? 0x80000000ULL : 0x7FFFFFFFULL) : 0xFFFFFFFFULL;
    uint64_t value = 0;
    for (; std::isdigit(static_cast<unsigned char>(*p)); ++p) {
        value = value * 10 + static_cast<uint64_t>(*p - '0');
        // Checking after each digit keeps the value below 2^32 before the next multiplication, so
        // the 64-bit arithmetic cannot overflow however many digits follow.
        if (value > most) return 0;
    }
    if (translated) *translated = 1;
    const uint32_t result = static_cast<uint32_t>(value);
    // Negating in unsigned arithmetic is defined even for 0x80000000, which stays 0x80000000, the
    // bit pattern of the lowest int32_t.
    return negative ? 0u - result : result;
}

// The index must be valid. WS_TABSTOP is not asked about here: a control without it is skipped by
// Tab but can still be clicked or reached with the arrows.
bool DialogModel::TakesFocus(int32_t index) const {
    const DialogControl& control = controls_[index];
    if (!(control.style & STYLE_VISIBLE) || (control.style & STYLE_DISABLED)) return false;
    return IsButton(control) || control.kind == ControlKind::ComboBox ||
           control.kind == ControlKind::Edit;
}

int32_t DialogModel::FirstTabStop() const { return NextTabStop(-1, false); }

int32_t DialogModel::NextTabStop(int32_t from, bool backwards) const {
    const int32_t count = Count();
    if (count == 0) return -1;
    int32_t index = from;
    // With no valid start, begin one step before the wanted end, so that the first step lands on
    // control 0 going forwards or on the last one going backwards.
    if (from < 0 || from >= count) index = backwards ? 0 : count - 1;
    // Going count steps makes the starting control the last candidate, so a lone tab stop finds
    // itself again. The answer is -1 only when there is no usable tab stop.
    for (int32_t step = 0; step < count; ++step) {
        index = backwards ? (index + count - 1) % count : (index + 1) % count;
        if ((controls_[index].style & WS_TABSTOP) && TakesFocus(index)) return index;
    }
    return -1;
}

int32_t DialogModel::NextInGroup(int32_t from, bool backwards) const {
    // A group runs from a WS_GROUP control (or the first control) up to the next one.
    int32_t first = from;
    while (first > 0 && !(controls_[first].style & WS_GROUP)) --first;
    // last is one past the group. The search begins after from, because from may itself carry
    // WS_GROUP and would otherwise end its own group.
    int32_t last = from + 1;
    while (last < Count() && !(controls_[last].style & WS_GROUP)) ++last;
    const int32_t size = last - first;
    int32_t index = from;
    for (int32_t step = 0; step < size; ++step) {
        // The step wraps inside the group: in a group of controls 3 to 5, going forwards from 5
        // gives 3 + (2 + 1) % 3 = 3. Adding size before subtracting 1 keeps the backward remainder
        // from going negative.
        index =
            first + (backwards ? (index - first + size - 1) % size : (index - first + 1) % size);
        if (TakesFocus(index)) return index;
    }
    return from;
}

// The losing control is told first, while focus_ still names it; then focus_ changes and the
// gaining control is told. An index past the end clears the focus, and focusing the same control
// again does nothing, so its selection and open list stay.
void DialogModel::SetFocus(int32_t index) {
    if (index >= Count()) index = -1;
    if (index == focus_) return;
    const int32_t old = focus_;
    if (old >= 0) {
        DialogControl& losing = controls_[old];
        // Leaving a button while Space is held cancels the press: KeyUp activates only a button
        // that is still pushed.
        losing.pushed = false;
        if (losing.kind == ControlKind::ComboBox) {
            CloseList(old, -1);  // a choice left open in another control is abandoned
            Notify(old, CBN_KILLFOCUS);
        } else if (losing.kind == ControlKind::Edit) {
            Notify(old, EN_KILLFOCUS);
        }
    }
    focus_ = index;
    if (index < 0) return;
    DialogControl& gaining = controls_[index];
    if (gaining.kind == ControlKind::Edit) {
        // Gaining the focus selects the whole text, so the next character typed replaces it. Click
        // sets its caret after this to undo the selection.
        gaining.anchor = 0;
        gaining.caret = static_cast<int32_t>(gaining.text.size());
        Notify(index, EN_SETFOCUS);
    } else if (gaining.kind == ControlKind::ComboBox) {
        Notify(index, CBN_SETFOCUS);
    }
}

// Only the automatic styles change their own state; for the others the dialog procedure has to
// send BM_SETCHECK. The new state is stored before BN_CLICKED, so a handler that asks for it gets
// the new one. Three-state boxes go 0, 1, 2, 0.
void DialogModel::Activate(int32_t index) {
    DialogControl& control = controls_[index];
    if (control.kind == ControlKind::CheckBox) {
        const uint32_t type = control.style & BS_TYPEMASK;
        if (type == BS_AUTOCHECKBOX) control.check = control.check == BST_CHECKED ? 0 : 1;
        if (type == BS_AUTO3STATE) control.check = (control.check + 1) % 3;
    }
    Notify(index, BN_CLICKED);
}

void DialogModel::Click(int32_t index, int32_t caret) {
    if (index < 0 || index >= Count() || !TakesFocus(index)) return;
    SetFocus(index);
    DialogControl& control = controls_[index];
    control.pushed = false;
    switch (control.kind) {
    case ControlKind::CheckBox:
    case ControlKind::PushButton: Activate(index); break;
    case ControlKind::ComboBox:
        // SetFocus leaves the list alone when the combo box already had the focus, so a second
        // click on the face arrives here with the list open and abandons the choice.
        if (control.dropped) CloseList(index, -1);
        else OpenList(index);
        break;
    case ControlKind::Edit:
        // A negative caret means no position is known and leaves the selection as it is. Otherwise
        // caret and anchor collapse to one offset, at most the text length: 10 in "abc" becomes 3.
        if (caret >= 0) {
            control.caret = control.anchor =
                std::min(caret, static_cast<int32_t>(control.text.size()));
        }
        break;
    default: break;
    }
}

void DialogModel::SetPushed(int32_t index, bool pushed) {
    if (index >= 0 && index < Count() && IsButton(controls_[index]))
        controls_[index].pushed = pushed;
}

void DialogModel::OpenList(int32_t index) {
    if (index < 0 || index >= Count()) return;
    DialogControl& combo = controls_[index];
    if (combo.kind != ControlKind::ComboBox || combo.dropped) return;
    Notify(index, CBN_DROPDOWN);  // sent before the list shows, so it may still be filled
    combo.dropped = true;
    combo.highlight = combo.selection;
}

// A pick outside the rows, usually -1, cancels and keeps the selection. A valid pick sends
// CBN_SELCHANGE only if it differs from the selection, then CBN_SELENDOK; both ways end with
// CBN_CLOSEUP.
void DialogModel::CloseList(int32_t index, int32_t pick) {
    if (index < 0 || index >= Count()) return;
    DialogControl& combo = controls_[index];
    if (combo.kind != ControlKind::ComboBox || !combo.dropped) return;
    // Cleared before any notification, so a handler that closes the list again is stopped by the
    // check above and nothing is sent twice.
    combo.dropped = false;
    combo.highlight = -1;
    if (pick >= 0 && pick < static_cast<int32_t>(combo.items.size())) {
        if (pick != combo.selection) {
            combo.selection = pick;
            Notify(index, CBN_SELCHANGE);
        }
        Notify(index, CBN_SELENDOK);
    } else {
        Notify(index, CBN_SELENDCANCEL);
    }
    Notify(index, CBN_CLOSEUP);
}

void DialogModel::HighlightRow(int32_t index, int32_t row) {
    if (index < 0 || index >= Count()) return;
    DialogControl& combo = controls_[index];
    // Row -1 is allowed and removes the highlight; other rows out of range leave it unchanged.
    if (combo.dropped && row >= -1 && row < static_cast<int32_t>(combo.items.size()))
        combo.highlight = row;
}

// Typing, Backspace and Delete all change the text here. Caret and anchor may be in either order
// but must lie within the text; the part between them is replaced and both end up behind the new
// text.
void DialogModel::ReplaceSelection(DialogControl& edit, int32_t index, const std::string& text) {
    const int32_t lo = std::min(edit.caret, edit.anchor);
    const int32_t hi = std::max(edit.caret, edit.anchor);
    // Nothing selected and nothing to insert is no change, so no notification goes out.
    if (lo == hi && text.empty()) return;
    // The removed part counts as free room: a full field of 30000 characters with 5 selected still
    // accepts a character.
    if (edit.text.size() - static_cast<size_t>(hi - lo) + text.size() > EDIT_LIMIT) return;
    edit.text.replace(static_cast<size_t>(lo), static_cast<size_t>(hi - lo), text);
    edit.caret = edit.anchor = lo + static_cast<int32_t>(text.size());
    Notify(index, EN_UPDATE);
    Notify(index, EN_CHANGE);
}

// The anchor is the fixed end of the selection and the caret the moving one. With Shift the anchor
// stays and the selection grows or shrinks; without it the anchor follows and the selection is
// gone.
void DialogModel::EditKey(DialogControl& edit, int32_t index, int32_t vk, bool shift) {
    const int32_t length = static_cast<int32_t>(edit.text.size());
    int32_t caret = edit.caret;
    switch (vk) {
    case KEY_LEFT: caret = std::max(0, caret - 1); break;
    case KEY_RIGHT: caret = std::min(length, caret + 1); break;
    case KEY_HOME: caret = 0; break;
    case KEY_END: caret = length; break;
    case KEY_DELETE:
        if (edit.caret == edit.anchor) {
            if (edit.caret >= length) return;
            // Selects the one character after the caret, so that ReplaceSelection removes it:
            // caret 2 and anchor 3 delete offset 2.
            edit.anchor = edit.caret + 1;
        }
        ReplaceSelection(edit, index, std::string());
        return;
    default: return;
    }
    edit.caret = caret;
    if (!shift) edit.anchor = caret;
}

void DialogModel::ComboKey(DialogControl& combo, int32_t index, int32_t vk) {
    const int32_t count = static_cast<int32_t>(combo.items.size());
    if (vk == KEY_F4) {
        // F4 accepts the highlighted row, as Return does. With no row highlighted the highlight is
        // -1, which CloseList takes as a cancel.
        if (combo.dropped) CloseList(index, combo.highlight);
        else OpenList(index);
        return;
    }
    // DialogKey declines these two keys while a list is open, so that they end the list and not
    // the dialog.
    if (combo.dropped && (vk == KEY_RETURN || vk == KEY_ESCAPE)) {
        CloseList(index, vk == KEY_RETURN ? combo.highlight : -1);
        return;
    }
    if (count == 0) return;
    // May be -1 when no row is chosen; each key below still gives a valid row from it. In a list
    // of 20, Page Down goes from -1 to 8 and from 15 to 19.
    const int32_t current = combo.dropped ? combo.highlight : combo.selection;
    int32_t next = current;
    switch (vk) {
    case KEY_UP:
    case KEY_LEFT: next = current < 0 ? 0 : std::max(0, current - 1); break;
    case KEY_DOWN:
    case KEY_RIGHT: next = std::min(count - 1, current + 1); break;
    case KEY_PRIOR: next = std::max(0, current - LIST_PAGE); break;
    case KEY_NEXT: next = std::min(count - 1, std::max(0, current) + LIST_PAGE); break;
    case KEY_HOME: next = 0; break;
    case KEY_END: next = count - 1; break;
    default: return;
    }
    // In an open list the keys move only the highlight; the selection changes, and CBN_SELCHANGE
    // is sent, when CloseList accepts the row.
    if (combo.dropped) {
        combo.highlight = next;
    } else if (next != combo.selection) {
        // A closed drop-down list changes its selection at once; the choice is closed
        // up only when the list next closes.
        combo.selection = next;
        Notify(index, CBN_SELCHANGE);
    }
}

// Space only presses a button here; the click follows in KeyUp. Without a focused control keys are
// dropped.
void DialogModel::KeyDown(int32_t vk, bool shift) {
    if (focus_ < 0) return;
    DialogControl& control = controls_[focus_];
    if (control.kind == ControlKind::Edit) EditKey(control, focus_, vk, shift);
    else if (control.kind == ControlKind::ComboBox) ComboKey(control, focus_, vk);
    else if (IsButton(control) && vk == KEY_SPACE) control.pushed = true;
}

void DialogModel::KeyUp(int32_t vk) {
    if (focus_ < 0) return;
    DialogControl& control = controls_[focus_];
    if (IsButton(control) && vk == KEY_SPACE && control.pushed) {
        // Cleared before Activate, so the button is already released when the callback runs.
        control.pushed = false;
        Activate(focus_);
    }
}

void DialogModel::Char(uint8_t character) {
    if (focus_ < 0) return;
    DialogControl& control = controls_[focus_];
    if (control.kind == ControlKind::ComboBox) {
        // A drop-down list jumps to the next row that starts with the typed letter.
        const int32_t count = static_cast<int32_t>(control.items.size());
        const int32_t start = control.dropped ? control.highlight : control.selection;
        for (int32_t step = 1; step <= count && character > ' '; ++step) {
            // The search starts behind the current row, wraps round and tries the current row
            // last, so repeating a letter walks through its rows. From row 2 of 5 the order is 3,
            // 4, 0, 1, 2; with no row chosen it starts at 0.
            const int32_t row = ((start < 0 ? -1 : start) + step) % count;
            const std::string& item = control.items[row];
            if (!item.empty() &&
                std::tolower(static_cast<unsigned char>(item[0])) == std::tolower(character)) {
                if (control.dropped) control.highlight = row;
                else if (row != control.selection) {
                    control.selection = row;
                    Notify(focus_, CBN_SELCHANGE);
                }
                break;
            }
        }
        return;
    }
    if (control.kind != ControlKind::Edit) return;
    // Must come before the printable check below, which would drop this control character.
    if (character == CHAR_BACKSPACE) {
        if (control.caret == control.anchor) {
            if (control.caret == 0) return;
            // Selects the character before the caret for ReplaceSelection to remove; at the start
            // of the text there is none.
            control.anchor = control.caret - 1;
        }
        ReplaceSelection(control, focus_, std::string());
        return;
    }
    // Only printable ASCII is inserted, so the control characters that keys such as Tab, Return
    // and Escape produce do not end up in the text.
    if (character < 0x20 || character >= 0x7F) return;
    // The filter applies to typed characters only; SetText stores other text in such a field
    // unchecked.
    if ((control.style & ES_NUMBER) && !std::isdigit(character)) return;  // digits only
    ReplaceSelection(control, focus_, std::string(1, static_cast<char>(character)));
}

// Answers true when the key was used up for the dialog itself, and false when it belongs to the
// focused control.
bool DialogModel::DialogKey(int32_t vk, bool shift) {
    const DialogControl* focused = focus_ >= 0 ? &controls_[focus_] : nullptr;
    const bool openList = focused && focused->kind == ControlKind::ComboBox && focused->dropped;
    switch (vk) {
    case KEY_TAB: {
        const int32_t next = NextTabStop(focus_, shift);
        if (next >= 0) SetFocus(next);
        return true;
    }
    case KEY_ESCAPE: {
        if (openList) return false;
        const int32_t cancel = IndexOf(IDCANCEL);
        // Calls the callback directly because Notify would report id -1 where the dialog has no
        // Cancel button; this way IDCANCEL arrives even with index -1.
        if (notify_) notify_(cancel, IDCANCEL, BN_CLICKED);
        return true;
    }
    case KEY_RETURN: {
        if (openList) return false;
        // A focused push button takes Return ahead of the default button. From any other control
        // the key goes to the first BS_DEFPUSHBUTTON, or reports IDOK if there is none.
        if (focused && focused->kind == ControlKind::PushButton) {
            Notify(focus_, BN_CLICKED);
            return true;
        }
        int32_t id = IDOK;
        for (const DialogControl& control : controls_) {
            if (control.kind == ControlKind::PushButton &&
                (control.style & BS_TYPEMASK) == BS_DEFPUSHBUTTON) {
                id = control.id;
                break;
            }
        }
        if (notify_) notify_(IndexOf(id), id, BN_CLICKED);
        return true;
    }
    case KEY_LEFT:
    case KEY_UP:
    case KEY_RIGHT:
    case KEY_DOWN: {
        if (!focused || !IsButton(*focused)) return false;  // lists and fields use arrows
        // NextInGroup answers the starting control when no other in the group takes the focus, and
        // SetFocus then does nothing. Arrows move the focus without clicking.
        SetFocus(NextInGroup(focus_, vk == KEY_LEFT || vk == KEY_UP));
        return true;
    }
    default: return false;
    }
}

}  // namespace portable

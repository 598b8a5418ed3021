// dialog.cpp -- dialogs from templates: creation, the default dialog handling, items, keys
#include "platform/portable/api/dialog.h"

#include <algorithm>
#include <cstring>

#include "platform/portable/win32/dialog/dialog_layout.h"
#include "platform/portable/win32/dialog/dialog_internal.h"
#include "platform/portable/win32/resource_data.h"

// The layer's own names (its records and helpers) are in namespace portable.
using namespace portable;

namespace portable {

namespace {

// Windows' class name for dialog boxes.
constexpr const char* DIALOG_CLASS = "#32770";

// The live dialogs (the layer record's list); a window's hookData names one of them only
// if it is listed here.
std::vector<DialogState*>& LiveDialogs() { return Layer().dialogs; }

WPARAM CommandParam(int32_t id, uint16_t code) {
    return static_cast<WPARAM>(static_cast<DWORD>(MAKELONG(static_cast<WORD>(id), code)));
}

void RestoreFocus(DialogState& state) {
    DialogModel& model = *state.model;
    int32_t target = state.savedFocus;
    if (target < 0 || target >= model.Count()) target = model.FirstTabStop();
    model.SetFocus(target);
    if (!state.dead) SyncFocus(state);
}

void FreeDialog(DialogState& state) {
    std::vector<DialogState*>& live = LiveDialogs();
    live.erase(std::remove(live.begin(), live.end(), &state), live.end());
    DestroyRenderer(state.renderer);
    state.renderer = nullptr;
    state.dead = true;
    if (state.window) {
        state.window->eventHook = nullptr;
        state.window->drawHook = nullptr;
        state.window->ownerChangedHook = nullptr;
        state.window->hookData = nullptr;
    }
    for (HWND control : state.controls) {
        if (LiveWindow(control)) control->hookData = nullptr;
    }
}

// What DefDlgProc does with the messages the dialog procedure leaves alone.
LRESULT DefaultDialogHandling(DialogState& state, HWND window, UINT message, WPARAM wParam,
                              LPARAM lParam) {
    switch (message) {
    case WM_CLOSE: {
        // The close box means Cancel, unless the dialog has a disabled Cancel button.
        const int32_t cancel = state.model->IndexOf(IDCANCEL);
        if (cancel >= 0 && (state.model->Control(cancel).style & WS_DISABLED)) return 0;
        PostMessageA(window, WM_COMMAND, CommandParam(IDCANCEL, BN_CLICKED),
                     reinterpret_cast<LPARAM>(cancel >= 0 ? state.controls[cancel] : nullptr));
        return 0;
    }
    case WM_ACTIVATE:
        // The dialog remembers its focused control while inactive and gives the focus back
        // to it when activated.
        if (LOWORD(wParam) == WA_INACTIVE) {
            if (state.model->Focus() >= 0) state.savedFocus = state.model->Focus();
        } else if (HIWORD(wParam) == 0) {
            RestoreFocus(state);
        }
        return 0;
    case WM_SETFOCUS: RestoreFocus(state); return 0;
    default: return DefWindowProcA(window, message, wParam, lParam);
    }
}

LRESULT CALLBACK DialogWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (!window->hookData && Layer().creatingDialog && !Layer().creatingDialog->window) {
        Layer().creatingDialog->window = window;
        window->hookData = Layer().creatingDialog;
    }
    DialogState* state = DialogOf(window);
    if (!state) return DefWindowProcA(window, message, wParam, lParam);
    Busy busy(*state);
    const INT_PTR handled =
        state->procedure ? state->procedure(window, message, wParam, lParam) : FALSE;
    if (message == WM_NCDESTROY) {
        FreeDialog(*state);
        return 0;
    }
    if (message == WM_INITDIALOG || handled || state->dead || !LiveWindow(window)) return handled;
    return DefaultDialogHandling(*state, window, message, wParam, lParam);
}

bool RegisterDialogClass(HINSTANCE instance, const char* name, WNDPROC procedure) {
    WNDCLASSEXA windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = procedure;
    windowClass.hInstance = instance;
    windowClass.lpszClassName = name;
    RegisterClassExA(&windowClass);  // 0 when it exists already, which is as good
    return true;
}

// Where the dialog's window goes. Windows puts an owned dialog at its template position
// from the owner's client area, over the owner's picture; here it goes beside the owner
// instead, so that the controls never hide the fire (PlaceBeside has the rule), frame beside
// frame in the desktop's work area. Without an owner, the template position from the
// screen's corner. `dialog` is null while the dialog is being made: its frame is then taken
// to be the owner's kind. The answer is the window rectangle's corner, as MoveWindow takes it.
POINT SpotBeside(HWND owner, HWND dialog, DWORD style, int32_t clientWidth, int32_t clientHeight) {
    const RECT assumed = FrameOf(style, 0);
    const RECT ownerFrame = ScreenFrame(owner);
    const RECT dialogFrame = dialog ? OwnFrame(dialog) : assumed;
    const RECT area = WorkAreaNear(owner);
    const PixelRect spot =
        PlaceBeside(PixelRect{ownerFrame.left, ownerFrame.top, ownerFrame.right - ownerFrame.left,
                              ownerFrame.bottom - ownerFrame.top},
                    clientWidth + dialogFrame.left + dialogFrame.right,
                    clientHeight + dialogFrame.top + dialogFrame.bottom,
                    PixelRect{area.left, area.top, area.right - area.left, area.bottom - area.top});
    return POINT{spot.x + dialogFrame.left - assumed.left, spot.y + dialogFrame.top - assumed.top};
}

POINT DialogOrigin(HWND owner, const DialogTemplate& dialogTemplate) {
    if (!LiveWindow(owner))
        return POINT{DialogUnitsToPixelsX(dialogTemplate.x),
                     DialogUnitsToPixelsY(dialogTemplate.y)};
    return SpotBeside(owner, nullptr, dialogTemplate.style, DialogUnitsToPixelsX(dialogTemplate.cx),
                      DialogUnitsToPixelsY(dialogTemplate.cy));
}

// Places the dialog beside its owner again: the owner's size or position changed, the window
// manager framed either anew, or the dialog is shown again after it was hidden. Nothing
// moves while the owner shows a full-screen display mode (the dialog is hidden then).
void FollowOwner(HWND dialog) {
    HWND owner = LiveWindow(dialog->owner);
    if (!owner || owner->fullScreenDisplay || owner->destroyed || dialog->destroyed) return;
    const RECT& now = dialog->windowRect;
    const POINT spot =
        SpotBeside(owner, dialog, dialog->style, dialog->clientWidth, dialog->clientHeight);
    const RECT frame = FrameOf(dialog->style, dialog->exStyle);
    const int32_t width = dialog->clientWidth + frame.left + frame.right;
    const int32_t height = dialog->clientHeight + frame.top + frame.bottom;
    if (spot.x != now.left || spot.y != now.top || width != now.right - now.left ||
        height != now.bottom - now.top)
        MoveWindow(dialog, spot.x, spot.y, width, height, FALSE);
}

DialogState* DialogOfItem(HWND dialog, int id, int32_t* index) {
    DialogState* state = DialogOf(dialog);
    if (!state || state->window != dialog) return nullptr;
    *index = state->model->IndexOf(id);
    return *index >= 0 ? state : nullptr;
}

}  // namespace

DialogState* DialogOf(HWND window) {
    if (!LiveWindow(window) || !window->hookData) return nullptr;
    const std::vector<DialogState*>& live = LiveDialogs();
    DialogState* state = static_cast<DialogState*>(window->hookData);
    return std::find(live.begin(), live.end(), state) != live.end() && !state->dead ? state
                                                                                    : nullptr;
}

int32_t ControlIndexOf(const DialogState& state, HWND control) {
    for (size_t i = 0; i < state.controls.size(); ++i) {
        if (state.controls[i] == control) return static_cast<int32_t>(i);
    }
    return -1;
}

void SyncFocus(DialogState& state) {
    const int32_t focus = state.model->Focus();
    if (focus < 0 || focus >= static_cast<int32_t>(state.controls.size())) return;
    state.savedFocus = focus;  // an activation on the way gives the focus to this one
    HWND control = state.controls[focus];
    if (LiveWindow(control) && GetFocus() != control) SetFocus(control);
    Invalidate(state);
}

void Invalidate(DialogState& state) {
    if (LiveWindow(state.window)) state.window->needsPaint = true;
}

}  // namespace portable

using portable::DialogState;

HWND WINAPI CreateDialogParamA(HINSTANCE instance, LPCSTR templateName, HWND owner,
                               DLGPROC dialogProc, LPARAM param) {
    if (!templateName || !IS_INTRESOURCE(templateName))
        return nullptr;  // only numbered templates exist
    const DialogTemplate* dialogTemplate =
        ModuleDialogTemplate(instance, RESOURCE_NUMBER(templateName));
    if (!dialogTemplate) return nullptr;
    if (owner && !LiveWindow(owner)) return nullptr;
    portable::RegisterDialogClass(instance, portable::DIALOG_CLASS, portable::DialogWindowProc);

    // Laid out for the screen's DPI. The dialogs share one scale, which the newest sets (the
    // program makes one dialog).
    portable::ChooseDialogScale(owner);
    auto* state = new DialogState;
    state->model = std::make_unique<portable::DialogModel>(*dialogTemplate);
    portable::LiveDialogs().push_back(state);
    portable::Busy busy(*state);

    RECT frame{0, 0, portable::DialogUnitsToPixelsX(dialogTemplate->cx),
               portable::DialogUnitsToPixelsY(dialogTemplate->cy)};
    AdjustWindowRectEx(&frame, dialogTemplate->style, FALSE, dialogTemplate->exStyle);
    const POINT origin = portable::DialogOrigin(owner, *dialogTemplate);
    // Made hidden: the controls and WM_INITDIALOG come first, then the template's
    // WS_VISIBLE shows it.
    portable::Layer().creatingDialog = state;
    HWND dialog = CreateWindowExA(
        dialogTemplate->exStyle, portable::DIALOG_CLASS, dialogTemplate->caption,
        dialogTemplate->style & ~WS_VISIBLE & ~WS_CHILD, origin.x, origin.y,
        frame.right - frame.left, frame.bottom - frame.top, owner, nullptr, instance, nullptr);
    portable::Layer().creatingDialog = nullptr;
    if (!dialog || state->dead) {
        if (!state->dead) portable::FreeDialog(*state);
        return nullptr;
    }
    state->window = dialog;
    state->procedure = dialogProc;  // from here on: it sees WM_INITDIALOG first

    portable::DialogModel& model = *state->model;
    for (int32_t i = 0; i < model.Count(); ++i) {
        const portable::DialogControl& control = model.Control(i);
        const DialogItem& item = dialogTemplate->items[i];
        const char* className = item.className && item.className[0] ? item.className : "STATIC";
        portable::RegisterDialogClass(instance, className, portable::ControlWindowProc);
        const portable::PixelRect rect = portable::ControlRect(control);
        HWND child = CreateWindowExA(item.exStyle, className, item.text, item.style | WS_CHILD,
                                     rect.x, rect.y, rect.width, rect.height, dialog,
                                     reinterpret_cast<HMENU>(static_cast<intptr_t>(item.id)),
                                     instance, nullptr);
        if (!child && !(dialogTemplate->style & DS_NOFAILCREATE)) {
            DestroyWindow(dialog);
            return nullptr;
        }
        if (child) child->hookData = state;
        state->controls.push_back(child);
    }
    model.SetNotify([state](int32_t index, int32_t id, uint16_t code) {
        if (state->dead) return;
        portable::Invalidate(*state);
        HWND control = index >= 0 && index < static_cast<int32_t>(state->controls.size())
                           ? state->controls[index]
                           : nullptr;
        SendMessageA(state->window, WM_COMMAND, portable::CommandParam(id, code),
                     reinterpret_cast<LPARAM>(control));
    });
    // An owned window stays above its owner on Windows; window managers keep a transient
    // window above the one it is transient for.
    if (LiveWindow(owner) && owner->hostWindow && dialog->hostWindow)
        HostSetModalFor(dialog, owner);
    state->renderer = portable::CreateRenderer(*state);
    dialog->eventHook = portable::DialogEventHook;
    if (LiveWindow(owner)) dialog->ownerChangedHook = portable::FollowOwner;
    dialog->drawHook = [](HWND window) {
        if (DialogState* drawn = portable::DialogOf(window)) {
            portable::Busy drawing(*drawn);
            portable::DrawDialog(*drawn);
        }
    };

    const int32_t first = model.FirstTabStop();
    const INT_PTR wantsFocus = SendMessageA(
        dialog, WM_INITDIALOG,
        reinterpret_cast<WPARAM>(first >= 0 ? state->controls[first] : nullptr), param);
    if (state->dead || !LiveWindow(dialog)) return nullptr;
    // TRUE asks for the default focus: the first tab stop, found again in case the
    // procedure changed the controls. It is given when the dialog is activated.
    if (wantsFocus) state->savedFocus = model.FirstTabStop();
    if (dialogTemplate->style & WS_VISIBLE) ShowWindow(dialog, SW_SHOWNORMAL);
    portable::Invalidate(*state);
    return LiveWindow(dialog) && !state->dead ? dialog : nullptr;
}

BOOL WINAPI IsDialogMessageA(HWND dialog, MSG* msg) {
    DialogState* state = portable::DialogOf(dialog);
    if (!state || state->window != dialog || !msg) return FALSE;
    const bool ours = msg->hwnd == dialog || (portable::DialogOf(msg->hwnd) == state &&
                                              portable::ControlIndexOf(*state, msg->hwnd) >= 0);
    if (!ours) return FALSE;
    portable::Busy busy(*state);
    if (msg->message == WM_KEYDOWN) {
        portable::Invalidate(*state);
        if (state->model->DialogKey(static_cast<int32_t>(msg->wParam), portable::ShiftHeld())) {
            if (!state->dead) portable::SyncFocus(*state);
            return TRUE;
        }
        // Characters come from the key as TranslateMessage makes them; the dialog manager
        // does that itself for the keys it hands on.
        TranslateMessage(msg);
    }
    DispatchMessageA(msg);
    return TRUE;
}

HWND WINAPI GetDlgItem(HWND dialog, int id) {
    int32_t index;
    DialogState* state = portable::DialogOfItem(dialog, id, &index);
    return state ? state->controls[index] : nullptr;
}

LRESULT WINAPI SendDlgItemMessageA(HWND dialog, int id, UINT message, WPARAM wParam,
                                   LPARAM lParam) {
    HWND item = GetDlgItem(dialog, id);
    return item ? SendMessageA(item, message, wParam, lParam) : 0;
}

BOOL WINAPI SetDlgItemTextA(HWND dialog, int id, LPCSTR text) {
    int32_t index;
    DialogState* state = portable::DialogOfItem(dialog, id, &index);
    if (!state) return FALSE;
    portable::Busy busy(*state);
    portable::Invalidate(*state);
    state->model->SetText(index, text);
    return TRUE;
}

UINT WINAPI GetDlgItemTextA(HWND dialog, int id, LPSTR buffer, int size) {
    int32_t index;
    DialogState* state = portable::DialogOfItem(dialog, id, &index);
    if (!state) {
        if (buffer && size > 0) buffer[0] = '\0';
        return 0;
    }
    return static_cast<UINT>(state->model->GetText(index, buffer, size));
}

BOOL WINAPI SetDlgItemInt(HWND dialog, int id, UINT value, BOOL isSigned) {
    int32_t index;
    DialogState* state = portable::DialogOfItem(dialog, id, &index);
    if (!state) return FALSE;
    portable::Busy busy(*state);
    portable::Invalidate(*state);
    state->model->SetInt(index, value, isSigned != FALSE);
    return TRUE;
}

UINT WINAPI GetDlgItemInt(HWND dialog, int id, BOOL* translated, BOOL isSigned) {
    if (translated) *translated = FALSE;
    int32_t index;
    DialogState* state = portable::DialogOfItem(dialog, id, &index);
    if (!state) return 0;
    int32_t ok = 0;
    const uint32_t value = state->model->GetInt(index, &ok, isSigned != FALSE);
    if (translated) *translated = ok ? TRUE : FALSE;
    return value;
}

BOOL WINAPI CheckDlgButton(HWND dialog, int id, UINT check) {
    HWND item = GetDlgItem(dialog, id);
    if (!item) return FALSE;
    SendMessageA(item, BM_SETCHECK, check, 0);
    return TRUE;
}

UINT WINAPI IsDlgButtonChecked(HWND dialog, int id) {
    return static_cast<UINT>(SendDlgItemMessageA(dialog, id, BM_GETCHECK, 0, 0));
}

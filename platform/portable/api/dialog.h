// dialog.h -- modeless dialogs from dialog templates, their items, and the dialog manager
//
// A dialog is a top-level window of its own SDL window with one child window per control;
// the controls' state lives in a DialogModel and Dear ImGui draws them. The control
// messages and notification codes are in controls.h.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/portable/api/controls.h"
#include "platform/portable/api/user32.h"

typedef INT_PTR(CALLBACK* DLGPROC)(HWND, UINT, WPARAM, LPARAM);

// Creates the dialog of a template found by FindDialogTemplate (name: MAKEINTRESOURCE of
// its number), owned by `owner`, and sends WM_INITDIALOG with `param`. Shown at once when
// the template says WS_VISIBLE. Null when there is no such template or no window.
// Called at start-up for the control dialog.
HWND WINAPI CreateDialogParamA(HINSTANCE instance, LPCSTR templateName, HWND owner,
                               DLGPROC dialogProc, LPARAM param);

// Handles a message for the dialog or one of its controls: Tab, Shift+Tab, the arrow keys,
// Enter and Escape as the dialog manager does, everything else dispatched to its window.
// FALSE (nothing done) for a message of another window. Called by the main loop for every
// message before the program's own dispatch.
BOOL WINAPI IsDialogMessageA(HWND dialog, MSG* msg);

HWND WINAPI GetDlgItem(HWND dialog, int id);
LRESULT WINAPI SendDlgItemMessageA(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam);
BOOL WINAPI SetDlgItemInt(HWND dialog, int id, UINT value, BOOL isSigned);
UINT WINAPI GetDlgItemInt(HWND dialog, int id, BOOL* translated, BOOL isSigned);
BOOL WINAPI SetDlgItemTextA(HWND dialog, int id, LPCSTR text);
UINT WINAPI GetDlgItemTextA(HWND dialog, int id, LPSTR buffer, int size);
BOOL WINAPI CheckDlgButton(HWND dialog, int id, UINT check);
UINT WINAPI IsDlgButtonChecked(HWND dialog, int id);

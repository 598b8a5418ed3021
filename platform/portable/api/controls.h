// controls.h -- dialog boxes and their controls: messages, notifications, styles, DLGPROC
//
// The values are Windows' own, so that a dialog procedure reads the same numbers on both
// platforms. Window styles and the general messages are in user32.h. Only fixed-width
// types here (UINT, WPARAM, LRESULT are these on both platforms), so that the dialog model
// can use them without the rest of the layer.
#pragma once

#include <cstdint>

// ---- Messages to a dialog ----
constexpr uint32_t WM_INITDIALOG = 0x0110;
constexpr uint32_t WM_COMMAND = 0x0111;

// The command ids that Enter and Escape send when no control takes the key.
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;

// ---- Styles of dialogs and controls ----
constexpr uint32_t WS_GROUP = 0x00020000;
constexpr uint32_t WS_TABSTOP = 0x00010000;
constexpr uint32_t WS_VSCROLL = 0x00200000;
constexpr uint32_t DS_SETFONT = 0x00000040;
constexpr uint32_t DS_MODALFRAME = 0x00000080;
constexpr uint32_t DS_NOFAILCREATE = 0x00000010;
constexpr uint32_t WS_EX_TOOLWINDOW = 0x00000080;

constexpr uint32_t BS_TYPEMASK = 0x0000000F;
constexpr uint32_t BS_PUSHBUTTON = 0x00000000;
constexpr uint32_t BS_DEFPUSHBUTTON = 0x00000001;
constexpr uint32_t BS_CHECKBOX = 0x00000002;
constexpr uint32_t BS_AUTOCHECKBOX = 0x00000003;
constexpr uint32_t BS_3STATE = 0x00000005;
constexpr uint32_t BS_AUTO3STATE = 0x00000006;
constexpr uint32_t BS_GROUPBOX = 0x00000007;
constexpr uint32_t BS_NOTIFY = 0x00004000;

constexpr uint32_t CBS_DROPDOWNLIST = 0x00000003;
constexpr uint32_t ES_AUTOHSCROLL = 0x00000080;
constexpr uint32_t ES_NUMBER = 0x00002000;
constexpr uint32_t SS_LEFT = 0x00000000;

// ---- Buttons ----
constexpr uint32_t BM_GETCHECK = 0x00F0;
constexpr uint32_t BM_SETCHECK = 0x00F1;
constexpr uint32_t BM_CLICK = 0x00F5;
constexpr uintptr_t BST_UNCHECKED = 0;
constexpr uintptr_t BST_CHECKED = 1;
constexpr uintptr_t BST_INDETERMINATE = 2;
constexpr uint16_t BN_CLICKED = 0;

// ---- Combo boxes ----
constexpr uint32_t CB_ADDSTRING = 0x0143;
constexpr uint32_t CB_GETCOUNT = 0x0146;
constexpr uint32_t CB_GETCURSEL = 0x0147;
constexpr uint32_t CB_GETLBTEXT = 0x0148;
constexpr uint32_t CB_GETLBTEXTLEN = 0x0149;
constexpr uint32_t CB_RESETCONTENT = 0x014B;
constexpr uint32_t CB_SETCURSEL = 0x014E;
constexpr uint32_t CB_SHOWDROPDOWN = 0x014F;
constexpr uint32_t CB_GETDROPPEDSTATE = 0x0157;
constexpr intptr_t CB_OKAY = 0;
constexpr intptr_t CB_ERR = -1;
constexpr uint16_t CBN_SELCHANGE = 1;
constexpr uint16_t CBN_SETFOCUS = 3;
constexpr uint16_t CBN_KILLFOCUS = 4;
constexpr uint16_t CBN_DROPDOWN = 7;
constexpr uint16_t CBN_CLOSEUP = 8;
constexpr uint16_t CBN_SELENDOK = 9;
constexpr uint16_t CBN_SELENDCANCEL = 10;

// ---- Edit fields ----
constexpr uint16_t EN_SETFOCUS = 0x0100;
constexpr uint16_t EN_KILLFOCUS = 0x0200;
constexpr uint16_t EN_CHANGE = 0x0300;
constexpr uint16_t EN_UPDATE = 0x0400;

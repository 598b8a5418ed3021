// shell32.h -- ShellExecuteA (a document or address to the opener); SHGetFolderPathA (pictures)
#pragma once

#include "platform/portable/api/win_types.h"

// Opens `file` with the operation "open" (or the default operation, null) through
// xdg-open, started without a shell; parameters and directory are not used. Returns a
// value above 32 once the opener is started, as Windows does; otherwise an error code:
// ERROR_FILE_NOT_FOUND (2) for a null or empty file, SE_ERR_NOASSOC (31) for another
// operation or when no opener could be started. Called by the dialog's credit buttons.
HINSTANCE WINAPI ShellExecuteA(HWND window, LPCSTR operation, LPCSTR file, LPCSTR parameters,
                               LPCSTR directory, INT showCommand);

// ---- SHGetFolderPathA: the user's pictures folder (F11's pictures) ----
constexpr int MAX_PATH = 260;              // characters of a path buffer, its nul included
constexpr int CSIDL_MYPICTURES = 0x0027;   // the one folder asked for
constexpr int CSIDL_FLAG_CREATE = 0x8000;  // make the folder when it is missing
constexpr DWORD SHGFP_TYPE_CURRENT = 0;    // the folder as it is now, not the default
constexpr HRESULT S_OK = 0;

// Writes the pictures folder into path (MAX_PATH characters): what `xdg-user-dir PICTURES`
// prints, else (no such tool, or no answer) $HOME, else the account's home. With
// CSIDL_FLAG_CREATE a missing folder is made, its parents too. S_OK, or an error as
// HRESULT_FROM_WIN32: ERROR_PATH_NOT_FOUND (0x80070003) for a folder that is missing or
// cannot be made there, ERROR_ACCESS_DENIED (0x80070005) when it may not be made,
// ERROR_FILENAME_EXCED_RANGE (0x800700CE) for one too long for path, E_INVALIDARG
// (0x80070057) for another folder or a null path; path is then empty. The window and the
// token are not used. Called by F11's picture.
HRESULT WINAPI SHGetFolderPathA(HWND window, int folder, HANDLE token, DWORD flags, LPSTR path);
// ---- end of SHGetFolderPathA ----

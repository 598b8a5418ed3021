// shell32.h -- ShellExecuteA: hands a document or an address to the desktop's opener
#pragma once

#include "platform/portable/api/win_types.h"

// Opens `file` with the operation "open" (or the default operation, null) through
// xdg-open, started without a shell; parameters and directory are not used. Returns a
// value above 32 once the opener is started, as Windows does; otherwise an error code:
// ERROR_FILE_NOT_FOUND (2) for a null or empty file, SE_ERR_NOASSOC (31) for another
// operation or when no opener could be started. Called by the dialog's credit buttons.
HINSTANCE WINAPI ShellExecuteA(HWND window, LPCSTR operation, LPCSTR file, LPCSTR parameters, LPCSTR directory,
                               INT showCommand);

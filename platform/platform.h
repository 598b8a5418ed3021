// platform.h -- the one place that chooses between the real Win32 API and our own
//
// Everything above the seam includes this header and calls Win32, GDI and DirectDraw by
// their own names. On Windows those are the system's headers and DLLs; elsewhere they are
// the portable layer's declarations of exactly the subset the program uses.
#pragma once

#if defined(_WIN32)
#include <windows.h>
#include <commctrl.h>
#include <shellapi.h>
#include <shlobj.h>  // SHGetFolderPathA: the pictures folder of F11
#include <ddraw.h>
#else
#include "platform/portable/api/win32.h"
#endif

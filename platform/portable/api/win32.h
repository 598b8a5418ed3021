// win32.h -- the portable layer's Win32 subset: every declaration the program calls
#pragma once

#include "platform/portable/api/win_types.h"
#include "platform/portable/api/kernel32.h"
#include "platform/portable/api/user32.h"
#include "platform/portable/api/gdi32.h"
#include "platform/portable/api/ddraw.h"
#include "platform/portable/api/dialog.h"
#include "platform/portable/api/shell32.h"
#include "platform/portable/api/comctl32.h"
#include "platform/portable/api/entry.h"

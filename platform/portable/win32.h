// win32.h -- the portable layer's Win32 subset: every declaration the program calls
#pragma once

#include "platform/portable/win_types.h"
#include "platform/portable/kernel32.h"
#include "platform/portable/user32.h"
#include "platform/portable/gdi32.h"
#include "platform/portable/ddraw.h"
#include "platform/portable/dialog.h"
#include "platform/portable/shell32.h"
#include "platform/portable/comctl32.h"
#include "platform/portable/entry.h"

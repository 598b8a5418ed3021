// window_handles.cpp -- definitions of the two top-level window handles
#include "sim/state/window_handles.h"

HWND mainWindow = nullptr;
HWND controlDialog = nullptr;

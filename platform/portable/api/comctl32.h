// comctl32.h -- the common controls' start-up call
#pragma once

#include "platform/portable/api/win_types.h"

// Registers the common control classes on Windows. The dialog's controls here are the
// portable layer's own and always ready, so it does nothing. Called once at start-up.
void WINAPI InitCommonControls();

// comctl32.cpp -- InitCommonControls, which has nothing to prepare here
#include "platform/portable/api/comctl32.h"

void WINAPI InitCommonControls() {}

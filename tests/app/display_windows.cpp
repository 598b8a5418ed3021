// display_windows.cpp -- the application tests' display on Windows: the desktop as it is
#include "tests/app/test_display.h"

void UseTestDisplay() {}

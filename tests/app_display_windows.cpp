// app_display_windows.cpp -- the application tests' display on Windows: the desktop as it is
#include "tests/app_test_display.h"

void UseTestDisplay() {}

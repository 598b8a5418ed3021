// display_portable.cpp -- the application tests' display on the portable layer: headless
#include "platform/portable/api/headless.h"
#include "tests/app/test_display.h"

void UseTestDisplay() { portable::UseHeadlessVideo(); }

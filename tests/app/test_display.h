// test_display.h -- what the application tests need of the display before their first window
#pragma once

// Called by each test suite before it opens a window. Off Windows it puts the portable
// layer on its headless video driver; on Windows the real display is used as it is.
void UseTestDisplay();

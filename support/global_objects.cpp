// global_objects.cpp -- the global objects whose construction order matters, in that order
//
// C++ constructs the globals of one translation unit in the order of their definitions and
// destroys them in the reverse order; across files the order is unknown. So all three are
// defined here, in the support layer, the lowest that sees the display surface's type as
// well as its own: `screen` comes last, so that it goes first at exit, leaving full-screen
// and restoring the display mode.
#include "display/display_surface.h"
#include "support/noise_field.h"
#include "support/stopwatch.h"

NoiseField fireNoise(0);
Stopwatch frameTimer;
DisplaySurface screen;  // constructed empty; its destructor leaves full-screen at exit

// global_objects.cpp -- the global objects whose construction order matters, in that order
//
// Both are defined in this one file because C++ constructs the globals of one translation
// unit in the order of their definitions; across files the order is unknown. They are the
// support layer's objects and are built with it; the display surface `screen` is the
// display layer's and is defined with its class (display/display_windowed.cpp).
#include "support/noise_field.h"
#include "support/stopwatch.h"

NoiseField fireNoise(0);
Stopwatch frameTimer;

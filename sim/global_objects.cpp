// global_objects.cpp -- the global objects whose construction order matters, in that order
//
// All of them are defined in this one file because C++ constructs the globals of one
// translation unit in the order of their definitions; across files the order is unknown.
#include "display/display_surface.h"
#include "support/noise_field.h"
#include "support/stopwatch.h"

NoiseField fireNoise(0);
Stopwatch frameTimer;
DisplaySurface screen;  // constructed empty; its destructor leaves full-screen at exit

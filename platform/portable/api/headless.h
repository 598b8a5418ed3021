// headless.h -- the portable layer run with no screen, for the headless renderer
//
// The renderer, the benchmarks and the tests run the program's windows, surfaces and blits
// without a display; the program itself always asks for a real one.
#pragma once

namespace portable {

// Run on SDL's offscreen video driver: windows, surfaces and blits work with no display
// at all. Takes effect when the layer first starts SDL's video, so call it before the
// first window or DirectDraw object.
void UseHeadlessVideo();

}  // namespace portable

// dialog_scale.h -- the desktop's DPI and the dialogs' scale it gives (dialog_scale.cpp)
#pragma once

#include <cstdint>

namespace portable {

// The DPI the desktop asks for in X resources ("Xft.dpi: 192"), or 0 when they name none
// or a value that is no DPI.
int32_t DpiFromResources(const char* resources);
// The scale in quarters for a DPI: to the nearest quarter of 96 for a DPI the desktop chose,
// in whole multiples of 96 for a DPI measured from the monitor's size (such figures are
// rough); never below 96 dpi nor above four times it.
int32_t ScaleForDpi(int32_t dpi, bool chosen);

}  // namespace portable

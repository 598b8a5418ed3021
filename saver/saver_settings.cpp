// saver_settings.cpp -- the screensaver's settings: their switches, their ranges, the size chosen for a window
#include "saver/saver.h"

#include "sim/state/state.h"
#include "support/palette.h"

// The order is also that of the dialog's check boxes, IDC_SAVER_SWITCH + i, so a row moved here
// must be moved there.
const SaverSwitch saverSwitches[SAVER_SWITCH_COUNT] = {
    {"gravity", "Gravity", &SaverSettings::gravity},
    {"follow", "Follow the Leader", &SaverSettings::follow},
    {"multiple-leaders", "Multiple Leaders", &SaverSettings::multipleLeaders},
    {"perlin", "Perlin Fire", &SaverSettings::perlin},
    {"random-events", "Rand Events", &SaverSettings::randomEvents},
};

int32_t ChooseResolution(int32_t resolution, int32_t clientWidth, int32_t clientHeight) {
    // Any number that is no row, not only AUTO_RESOLUTION, goes on to the choice by size.
    if (resolution >= 0 && resolution < RESOLUTION_COUNT) return resolution;
    int32_t chosen = 0;
    for (int32_t row = 0; row < RESOLUTION_COUNT; ++row)
        if (resolutionTable[row].width <= clientWidth &&
            resolutionTable[row].height <= clientHeight)
            chosen = row;
    return chosen;
}

bool MendSettings(SaverSettings* settings) {
    const SaverSettings defaults;
    bool inRange = true;
    // A bad value goes to its default, not to the nearest limit: 20000 particles become 300. The
    // other settings keep their values.
    auto mend = [&](int32_t& value, int32_t low, int32_t high, int32_t fallback) {
        if (value >= low && value <= high) return;
        value = fallback;
        inRange = false;
    };
    mend(settings->scheme, 0, COLOR_SCHEME_COUNT - 1, defaults.scheme);
    mend(settings->particles, 0, MAX_PARTICLES, defaults.particles);
    mend(settings->resolution, AUTO_RESOLUTION, RESOLUTION_COUNT - 1, defaults.resolution);
    for (const SaverSwitch& row : saverSwitches)
        mend(settings->*row.field, 0, 1, defaults.*row.field);
    return inRange;
}

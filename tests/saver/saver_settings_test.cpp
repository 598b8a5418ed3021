// saver_settings_test.cpp -- the screensaver's size chosen for a window, and its settings mended
#include <gtest/gtest.h>

#include "saver/saver.h"
#include "sim/state/state.h"

namespace {

// Checks how ChooseResolution picks a row of resolutionTable for a window, and how MendSettings
// repairs a settings record in place. Choosing tolerates a bad resolution by itself; mending puts
// the default into each bad field and returns false if it had to.
TEST(SaverSettings, TheSizeIsTheLargestRowThatFitsTheWindow) {
    struct Case {
        int32_t resolution, width, height, row;
    };
    // One missing pixel costs a row: 639x480 stays at row 0 where 640x480 gets row 1. A window
    // smaller than every row still gets row 0. An explicit row is used even if the window is too
    // small for it, and RESOLUTION_COUNT, one past the last row, is treated as automatic.
    const Case cases[] = {
        {AUTO_RESOLUTION, 150, 110, 0},
        {AUTO_RESOLUTION, 320, 240, 0},
        {AUTO_RESOLUTION, 639, 480, 0},
        {AUTO_RESOLUTION, 640, 480, 1},
        {AUTO_RESOLUTION, 1920, 1080, 5},
        {AUTO_RESOLUTION, 1280, 1023, 4},
        {AUTO_RESOLUTION, 3840, 2160, 6},
        {AUTO_RESOLUTION, 0, 0, 0},
        {2, 150, 110, 2},
        {6, 320, 240, 6},
        {RESOLUTION_COUNT, 3840, 2160, 6},
    };
    for (const Case& c : cases) {
        const int32_t row = ChooseResolution(c.resolution, c.width, c.height);
        EXPECT_EQ(row, c.row) << c.resolution << " in " << c.width << "x" << c.height;
        // Explicit rows may exceed the window, and so does row 0 in a window under 320x240, so the
        // fit is checked only outside those cases.
        if (c.resolution == AUTO_RESOLUTION && c.width >= 320 && c.height >= 240) {
            EXPECT_LE(resolutionTable[row].width, c.width);
            EXPECT_LE(resolutionTable[row].height, c.height);
        }
    }
}

TEST(SaverSettings, ValuesOutOfRangeTakeTheirDefaults) {
    const SaverSettings defaults;
    EXPECT_EQ(defaults.randomEvents, 1) << "an unattended screen keeps changing";
    // Scheme, particles and resolution sit at their highest permitted values, which must pass
    // unchanged.
    SaverSettings kept;
    kept.scheme = 2;
    kept.particles = MAX_PARTICLES;
    kept.resolution = RESOLUTION_COUNT - 1;
    kept.perlin = 1;
    SaverSettings copy = kept;
    EXPECT_TRUE(MendSettings(&copy));
    EXPECT_EQ(copy.scheme, 2);
    EXPECT_EQ(copy.particles, MAX_PARTICLES);
    EXPECT_EQ(copy.resolution, RESOLUTION_COUNT - 1);
    EXPECT_EQ(copy.perlin, 1);

    struct Bad {
        int32_t SaverSettings::*field;
        int32_t value;
    };
    const Bad bad[] = {{&SaverSettings::scheme, 3},         {&SaverSettings::scheme, -1},
                       {&SaverSettings::particles, -1},     {&SaverSettings::particles, 10001},
                       {&SaverSettings::resolution, -2},    {&SaverSettings::resolution, 7},
                       {&SaverSettings::gravity, 2},        {&SaverSettings::randomEvents, -1},
                       {&SaverSettings::multipleLeaders, 9}};
    for (const Bad& b : bad) {
        SaverSettings settings = kept;
        settings.*b.field = b.value;
        EXPECT_FALSE(MendSettings(&settings)) << b.value;
        EXPECT_EQ(settings.*b.field, defaults.*b.field) << b.value;
        // Scheme stands for the fields that were not spoiled: it must keep its value unless it was
        // the bad one.
        EXPECT_EQ(settings.scheme == kept.scheme || b.field == &SaverSettings::scheme, true);
    }
    for (const SaverSwitch& row : saverSwitches) {
        SaverSettings settings = kept;
        // Switches hold 0 or 1, so 5 is out of range for every row.
        settings.*row.field = 5;
        EXPECT_FALSE(MendSettings(&settings)) << row.name;
        EXPECT_EQ(settings.*row.field, defaults.*row.field) << row.name;
    }
}

}  // namespace

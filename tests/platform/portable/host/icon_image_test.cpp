// icon_image_test.cpp -- window icons decoded from the program's icon resource
#include <gtest/gtest.h>

#include <vector>

#include "app/resource.h"
#include "platform/portable/host/icon_image.h"
#include "platform/portable/win32/resource_data.h"

namespace {

TEST(WindowIcon, TheProgramsIconDecodesAsItsLargestRichestImage) {
    const IconResource* icon = FindIconResource(IDI_CINDERWICK);
    ASSERT_NE(icon, nullptr);
    portable::IconPixels pixels;
    ASSERT_TRUE(portable::DecodeIcon(icon->bytes, icon->size, &pixels));
    EXPECT_EQ(pixels.width, 32);
    EXPECT_EQ(pixels.height, 32);
    int opaque = 0, warm = 0;
    for (uint32_t p : pixels.argb) {
        if ((p >> 24) == 0xFF) ++opaque;
        if ((p >> 24) == 0xFF && ((p >> 16) & 255) > 160 && (p & 255) < 96)
            ++warm;  // flame colours
    }
    EXPECT_GT(opaque, 100);
    EXPECT_LT(opaque, 32 * 32);  // the mask leaves the corners clear
    EXPECT_GT(warm, 50);
}

TEST(WindowIcon, DamagedFilesAreRefusedWithoutReadingPastTheirEnd) {
    const IconResource* icon = FindIconResource(IDI_CINDERWICK);
    ASSERT_NE(icon, nullptr);
    portable::IconPixels pixels;
    for (size_t size = 0; size < icon->size; size += 7) {
        // A heap copy of exactly `size` bytes, so that an over-read shows under AddressSanitizer.
        std::vector<uint8_t> cut(icon->bytes, icon->bytes + size);
        const bool decoded = portable::DecodeIcon(cut.data(), cut.size(), &pixels);
        // The chosen image ends at the file's end, so any cut loses part of it.
        EXPECT_FALSE(decoded) << size;
    }
    std::vector<uint8_t> bytes(icon->bytes, icon->bytes + icon->size);
    bytes[4] = 0xFF;  // a directory that claims 255 images
    EXPECT_FALSE(portable::DecodeIcon(bytes.data(), bytes.size(), &pixels));
    EXPECT_EQ(FindIconResource(12345), nullptr);
}

}  // namespace

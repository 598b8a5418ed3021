// pixel_memory_test.cpp -- pixel buffers freed at a mode change go back to the system
//
// Every mode change frees the old sections and surfaces and makes new ones of another size.
// Were they taken from the heap, the holes left by freed buffers of other sizes would keep
// the resident size growing over hours of mode changes; mapped blocks of their own are
// given back whole. The heap (glibc's arena) must not grow when sections of the program's
// sizes are made and freed in turn.
#include <malloc.h>

#include "tests/portable_test_support.h"

namespace {

#if defined(__SANITIZE_ADDRESS__) || !defined(__GLIBC__)
TEST(PixelMemory, SectionsOfEveryModeSizeLeaveTheHeapAsItWas) {
    GTEST_SKIP() << "the heap's figures are glibc's own (a sanitizer's allocator keeps its own)";
}
#else
using testing_support::StartHeadless;

// What the layer's small records may add to the heap meanwhile; one section of the sizes
// below taken from it would add more than this.
constexpr size_t GROWTH_BYTES = 256 * 1024;

struct SectionInfo {
    BITMAPINFOHEADER bmiHeader;
    RGBQUAD bmiColors[256];
};

HBITMAP MakeSection(int width, int height) {
    SectionInfo info{};
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, -height, 1, 8, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    HDC screen = GetDC(nullptr);
    HBITMAP section = CreateDIBSection(screen, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS,
                                       &bits, nullptr, 0);
    ReleaseDC(nullptr, screen);
    if (section && bits)
        static_cast<uint8_t*>(bits)[static_cast<size_t>(width) * height - 1] = 1;  // touched
    return section;
}

TEST(PixelMemory, SectionsOfEveryModeSizeLeaveTheHeapAsItWas) {
    StartHeadless();
    struct Size {
        int width, height;
    };
    const Size sizes[] = {{1600, 1200}, {640, 480},  {1280, 1024},
                          {800, 600},   {1024, 768}, {1152, 864}};
    // One round first: whatever the layer makes once (its stock objects) is made.
    DeleteObject(MakeSection(640, 480));
    const size_t arena = mallinfo2().arena;
    for (int round = 0; round < 3; ++round)
        for (const Size& s : sizes) {
            HBITMAP section = MakeSection(s.width, s.height);
            ASSERT_NE(section, nullptr);
            EXPECT_LE(mallinfo2().arena, arena + GROWTH_BYTES)
                << s.width << " x " << s.height << ", round " << round;
            DeleteObject(section);
        }
}
#endif

}  // namespace

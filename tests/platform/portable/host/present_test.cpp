// present_test.cpp -- the full-screen present sends only what changed
//
// Frame after frame the full-screen window must show exactly the primary scaled between
// black bars, while the display is handed only the rectangles whose pixels changed: the
// bars once per mode, nothing for an unchanged frame, little for one changed pixel, the
// whole picture after a palette change, and everything again after anything else drew on
// the window. Each step is checked pixel by pixel against the picture worked out here.
#include <cstring>
#include <string>

// The layer's own: platform_tests link cinderwick_platform_internal
#include "platform/portable/host/present.h"
#include "tests/full_screen_primary.h"
#include "tests/portable_test_support.h"

namespace {

using testing_support::FullScreenPrimary;
using testing_support::MakeTestWindow;
using Screen = FullScreenPrimary;

void Fill(Screen* s, int shift) {
    for (int i = 0; i < 256; ++i)
        s->entries[i] = PALETTEENTRY{static_cast<BYTE>(i + shift), static_cast<BYTE>(255 - i),
                                     static_cast<BYTE>(i * 3), 0};
}

void Show(Screen* s) { testing_support::ShowPicture(s); }

// The whole display, pixel by pixel, against the picture scaled to the nearest pixel.
void ExpectShown(const Screen& s) {
    std::vector<uint32_t> shown;
    int32_t w = 0, h = 0;
    ASSERT_TRUE(portable::ReadWindowPixels(s.window, &shown, &w, &h));
    EXPECT_EQ(
        testing_support::CountWrongPixels(shown, testing_support::ExpectedDisplay(s, w, h), w), 0);
}

// One step of a run: what changes before the frame, and what the frame must send. A new
// palette is shown at once, with no frame of the program's.
enum class Sends { Nothing, Little, Picture, Everything };
struct Step {
    const char* what;
    void (*change)(Screen* s);
    Sends sends;
    bool presentsItself = false;
};

const Step STEPS[] = {
    // The palette's arrival showed the empty primary, bars and all.
    {"the first frame", [](Screen*) {}, Sends::Picture},
    {"the same frame again", [](Screen*) {}, Sends::Nothing},
    {"one pixel changed",
     [](Screen* s) { s->picture[static_cast<size_t>(s->height / 2 * s->width + 7)] ^= 0x55; },
     Sends::Little},
    {"the last pixel changed", [](Screen* s) { s->picture.back() ^= 0x0F; }, Sends::Little},
    {"a band of rows changed",
     [](Screen* s) {
         std::memset(s->picture.data() + s->width * 10, 9, static_cast<size_t>(s->width) * 30);
     },
     Sends::Little},
    {"another palette",
     [](Screen* s) {
         Fill(s, 40);
         ASSERT_EQ(s->palette->SetEntries(0, 0, 256, s->entries), DD_OK);
     },
     Sends::Picture, true},
    {"the palette's frame again", [](Screen*) {}, Sends::Nothing},
    {"a drawing on the window itself",
     [](Screen* s) {
         // A 32-bit section of one colour blitted onto the window's top left corner.
         struct {
             BITMAPINFOHEADER bmiHeader;
             RGBQUAD bmiColors[1];
         } info{};
         info.bmiHeader = {sizeof(BITMAPINFOHEADER), 50, -50, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
         void* bits = nullptr;
         HDC dc = GetDC(s->window);
         HBITMAP section = CreateDIBSection(dc, reinterpret_cast<BITMAPINFO*>(&info),
                                            DIB_RGB_COLORS, &bits, nullptr, 0);
         ASSERT_NE(section, nullptr);
         std::memset(bits, 0x5A, 50 * 50 * 4);
         HDC memory = CreateCompatibleDC(dc);
         HGDIOBJ old = SelectObject(memory, section);
         EXPECT_TRUE(BitBlt(dc, 0, 0, 50, 50, memory, 0, 0, SRCCOPY));
         SelectObject(memory, old);
         DeleteDC(memory);
         DeleteObject(section);
         ReleaseDC(s->window, dc);
     },
     Sends::Everything},
    {"forgotten, as after an expose",
     [](Screen* s) { portable::ForgetFullScreenPicture(s->window); }, Sends::Everything},
};

TEST(FullScreenPresent, SendsOnlyWhatChangedAndShowsEveryFrameExactly) {
    struct Mode {
        int width, height;
    };
    for (const Mode mode : {Mode{640, 480}, Mode{512, 480}, Mode{320, 200}}) {
        SCOPED_TRACE(std::to_string(mode.width) + " x " + std::to_string(mode.height));
        Screen s;
        s.window = MakeTestWindow(100, 100);
        Fill(&s, 0);
        testing_support::OpenFullScreen(&s, mode.width, mode.height);
        for (int y = 0; y < mode.height; ++y)
            for (int x = 0; x < mode.width; ++x)
                s.picture[static_cast<size_t>(y) * mode.width + x] =
                    static_cast<uint8_t>(1 + (x * 7 + y * 13) % 255);
        std::vector<uint32_t> display;
        int32_t w = 0, h = 0;
        ASSERT_TRUE(portable::ReadWindowPixels(s.window, &display, &w, &h));
        int64_t pw = w, ph = int64_t{w} * s.height / s.width;
        if (ph > h) ph = h, pw = int64_t{h} * s.width / s.height;
        const int64_t whole = pw * ph;
        for (const Step& step : STEPS) {
            SCOPED_TRACE(step.what);
            step.change(&s);
            if (!step.presentsItself) Show(&s);
            const portable::FullScreenSent sent = portable::LastFullScreenSent();
            EXPECT_EQ(sent.bars, step.sends == Sends::Everything);
            switch (step.sends) {
            case Sends::Nothing: EXPECT_EQ(sent.picturePixels, 0); break;
            case Sends::Little:
                EXPECT_GT(sent.picturePixels, 0);
                EXPECT_LT(sent.picturePixels, whole / 4);
                break;
            case Sends::Picture:
            case Sends::Everything: EXPECT_EQ(sent.picturePixels, whole); break;
            }
            ExpectShown(s);
        }
        s.palette->Release();
        s.primary->Release();
        s.directDraw->Release();
        DestroyWindow(s.window);
    }
}

// New colours reach the display however they come, after a frame shown through the old:
// the palette's entries in full or in part, another palette or none put on the primary; so
// does the primary read back through its palette.
TEST(FullScreenPresent, ShowsThePrimarysColoursAsTheyAreAfterEachChange) {
    const struct {
        const char* what;
        void (*change)(Screen* s);
    } changes[] = {
        {"every entry",
         [](Screen* s) {
             Fill(s, 40);
             ASSERT_EQ(s->palette->SetEntries(0, 0, 256, s->entries), DD_OK);
         }},
        {"three entries",
         [](Screen* s) {
             for (int i = 7; i < 10; ++i)
                 s->entries[i] = PALETTEENTRY{1, 2, static_cast<BYTE>(i), 0};
             ASSERT_EQ(s->palette->SetEntries(0, 7, 3, s->entries + 7), DD_OK);
         }},
        {"another palette",
         [](Screen* s) {
             Fill(s, 90);
             LPDIRECTDRAWPALETTE other = nullptr;
             ASSERT_EQ(s->directDraw->CreatePalette(DDPCAPS_8BIT | DDPCAPS_ALLOW256, s->entries,
                                                    &other, nullptr),
                       DD_OK);
             ASSERT_EQ(s->primary->SetPalette(other), DD_OK);
             s->palette->Release();
             s->palette = other;
         }},
        {"no palette",
         [](Screen* s) {
             ASSERT_EQ(s->primary->SetPalette(nullptr), DD_OK);
             std::memset(s->entries, 0, sizeof s->entries);  // shown black
         }},
    };
    for (const auto& change : changes) {
        SCOPED_TRACE(change.what);
        Screen s;
        s.window = MakeTestWindow(100, 100);
        Fill(&s, 0);
        testing_support::OpenFullScreen(&s, 320, 200);
        for (size_t i = 0; i < s.picture.size(); ++i)
            s.picture[i] = static_cast<uint8_t>(i * 7 % 256);
        Show(&s);
        ExpectShown(s);
        change.change(&s);
        Show(&s);
        ExpectShown(s);
        std::vector<uint32_t> primary;
        int32_t w = 0, h = 0;
        ASSERT_TRUE(portable::ReadPrimaryPixels(&primary, &w, &h));
        ASSERT_EQ(primary.size(), s.picture.size());
        int wrong = 0;
        for (size_t i = 0; i < primary.size(); ++i) {
            const PALETTEENTRY& e = s.entries[s.picture[i]];
            wrong +=
                primary[i] != ((uint32_t{e.peRed} << 16) | (uint32_t{e.peGreen} << 8) | e.peBlue);
        }
        EXPECT_EQ(wrong, 0)
            << "pixels of the primary read back in colours other than its palette's";
        s.palette->Release();
        s.primary->Release();
        s.directDraw->Release();
        DestroyWindow(s.window);
    }
}

}  // namespace

// icon_test.cpp -- icon 104: three images, the committed file, what windres makes of it
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "app/resource.h"
#include "platform/portable/win32/resource_data.h"
#include "tests/dialog_test_support.h"
#include "tools/icon/icon_art.h"

namespace {

using dialog_test::Dword;
using dialog_test::Word;

// Checks the program's icon in four places: the bytes of the committed file, the output of the
// generator, the resource table of the portable build and the resource file windres compiles. The
// committed file is the reference the other three are compared with, and WANTED says what its
// images must be. Each test reads the file anew, so they do not depend on each other or on their
// order.
const std::string ICON_PATH = CINDER_SOURCE_DIR "/app/cinderwick.ico";

struct ImageWanted {
    int size;
    int colors;  // as the directory gives it: 0 stands for 256
    int bitCount;
};
// The order counts: row i is compared with entry i of the file's directory and with entry i of the
// group windres makes.
constexpr ImageWanted WANTED[3] = {{32, 16, 4}, {16, 16, 4}, {32, 0, 8}};

// Bitmap rows are padded to whole groups of four bytes. A row of 16 pixels at 4 bits is 64 bits,
// so 8 bytes; at 1 bit it needs 2 bytes but takes 4.
int RowBytes(int width, int bitCount) { return (width * bitCount + 31) / 32 * 4; }

TEST(ProgramIcon, ThreeImagesOfTheRightSizesAndColours) {
    const std::string icon = dialog_test::ReadFile(ICON_PATH);
    // The directory is 6 bytes and three entries of 16, 54 in all. It has to be there before the
    // reads below.
    ASSERT_GE(icon.size(), 6u + 3 * 16) << ICON_PATH;
    EXPECT_EQ(Word(icon, 0), 0);
    EXPECT_EQ(Word(icon, 2), 1) << "type 1: icon";
    ASSERT_EQ(Word(icon, 4), 3);
    // The first image begins right behind the directory, at 54, and each image moves this on by
    // its size. Ending exactly at the file's length proves there are no gaps and no bytes left
    // over.
    size_t expectedOffset = 6 + 3 * 16;
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE("image " + std::to_string(i));
        const size_t entry = 6 + 16 * i;
        const ImageWanted& want = WANTED[i];
        EXPECT_EQ(static_cast<uint8_t>(icon[entry]), want.size);
        EXPECT_EQ(static_cast<uint8_t>(icon[entry + 1]), want.size);
        EXPECT_EQ(static_cast<uint8_t>(icon[entry + 2]), want.colors);
        EXPECT_EQ(Word(icon, entry + 4), 1) << "planes";
        EXPECT_EQ(Word(icon, entry + 6), want.bitCount);
        const uint32_t size = Dword(icon, entry + 8);
        const uint32_t offset = Dword(icon, entry + 12);
        EXPECT_EQ(offset, expectedOffset) << "images follow each other";
        // Four bytes for each of 2^bitCount colours: 64 bytes at 4 bits, 1024 at 8.
        const int paletteBytes = 4 << want.bitCount;
        const int xorBytes = RowBytes(want.size, want.bitCount) * want.size;
        const int andBytes = RowBytes(want.size, 1) * want.size;
        // For the first image this is 40 + 64 + 512 + 128 = 744 bytes, for the second 40 + 64 +
        // 128 + 64 = 296. Both this check and the next stop the test, because the loops below
        // index by these sizes.
        ASSERT_EQ(size, 40u + paletteBytes + xorBytes + andBytes);
        ASSERT_LE(offset + size, icon.size());
        // The image: a BITMAPINFOHEADER of twice the height (colour bitmap and mask).
        EXPECT_EQ(Dword(icon, offset), 40u);
        EXPECT_EQ(static_cast<int32_t>(Dword(icon, offset + 4)), want.size);
        EXPECT_EQ(static_cast<int32_t>(Dword(icon, offset + 8)), want.size * 2);
        EXPECT_EQ(Word(icon, offset + 12), 1);
        EXPECT_EQ(Word(icon, offset + 14), want.bitCount);
        EXPECT_EQ(Dword(icon, offset + 16), 0u) << "uncompressed";
        // Something is drawn: the mask has opaque and transparent pixels, and the opaque
        // ones use more than one colour.
        const size_t pixels = offset + 40 + paletteBytes;
        const size_t mask = pixels + xorBytes;
        std::set<int> colorsUsed;
        int opaque = 0;
        for (int y = 0; y < want.size; ++y) {
            for (int x = 0; x < want.size; ++x) {
                // One bit a pixel, the leftmost in the highest bit: x = 10 is in byte 1, shifted
                // down by 5. A set bit means transparent. Rows may be stored in either direction
                // here, since the pixels are only counted.
                const bool transparent =
                    (static_cast<uint8_t>(icon[mask + y * RowBytes(want.size, 1) + x / 8]) >>
                     (7 - x % 8)) &
                    1;
                const uint8_t byte = static_cast<uint8_t>(
                    icon[pixels + y * RowBytes(want.size, want.bitCount) + x * want.bitCount / 8]);
                // At 4 bits two pixels share a byte, the even one in the upper half: x = 5 is the
                // lower half of byte 2.
                const int index = want.bitCount == 8 ? byte : (x % 2 == 0 ? byte >> 4 : byte & 15);
                if (!transparent) {
                    ++opaque;
                    colorsUsed.insert(index);
                } else {
                    // The colour bitmap is combined with the background by XOR where the mask is
                    // set, so a value other than 0 would tint what should show through.
                    EXPECT_EQ(index, 0) << "transparent pixels are black in the colour bitmap";
                }
            }
        }
        // Between an eighth and three quarters of the area: more than 128 and fewer than 768
        // pixels at size 32. This catches an empty mask as well as a full one.
        EXPECT_GT(opaque, want.size * want.size / 8);
        EXPECT_LT(opaque, want.size * want.size * 3 / 4);
        EXPECT_GE(colorsUsed.size(), 3u);
        expectedOffset += size;
    }
    EXPECT_EQ(expectedOffset, icon.size());
}

TEST(ProgramIcon, CommittedFileIsWhatTheGeneratorWrites) {
    const std::string icon = dialog_test::ReadFile(ICON_PATH);
    const std::vector<uint8_t> generated = BuildProgramIcon();
    // The sizes have to agree first, because std::equal reads as many bytes from the file as the
    // generator made.
    ASSERT_EQ(icon.size(), generated.size())
        << "run make_icon app/cinderwick.ico after changing the artwork";
    EXPECT_TRUE(std::equal(generated.begin(), generated.end(),
                           reinterpret_cast<const uint8_t*>(icon.data())));
}

TEST(ProgramIcon, PortableResourceHoldsTheFile) {
    const IconResource* resource = FindIconResource(IDI_CINDERWICK);
    ASSERT_NE(resource, nullptr);
    const std::string icon = dialog_test::ReadFile(ICON_PATH);
    ASSERT_EQ(resource->size, icon.size());
    // Built with an explicit length, as the icon contains zero bytes.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(resource->bytes), resource->size), icon);
    EXPECT_EQ(FindIconResource(IDD_CONTROLS), nullptr);
}

// windres splits the file into one icon resource per image and a group that lists them.
TEST(ProgramIcon, WindresMakesAGroupOfThreeImages) {
    ASSERT_STRNE(CINDER_WINDRES, "")
        << "i686-w64-mingw32-windres is needed (tools/install-deps.sh windows)";
    const std::string folder = dialog_test::TemporaryFolder();
    const std::string res = folder + "/cinderwick.res";
    const std::string errors = folder + "/windres.txt";
    ASSERT_EQ(dialog_test::Run(
                  {CINDER_WINDRES, CINDER_SOURCE_DIR "/app/cinderwick.rc", "-O", "res", "-o", res},
                  errors),
              0)
        << dialog_test::ReadFile(errors);
    const auto resources = dialog_test::ReadCompiledResources(dialog_test::ReadFile(res));
    const std::string icon = dialog_test::ReadFile(ICON_PATH);
    const dialog_test::CompiledResource* group = nullptr;
    for (const auto& resource : resources) {
        // Type 14 is an icon group and type 3, further down, a single icon image.
        if (resource.type == 14 && resource.name == IDI_CINDERWICK) group = &resource;
    }
    ASSERT_NE(group, nullptr) << "no icon group 104";
    ASSERT_EQ(Word(group->data, 4), 3);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE("image " + std::to_string(i));
        const size_t entry = 6 + 14 * i;  // group entries end in a resource number, not an offset
        EXPECT_EQ(static_cast<uint8_t>(group->data[entry]), WANTED[i].size);
        EXPECT_EQ(static_cast<uint8_t>(group->data[entry + 2]), WANTED[i].colors);
        EXPECT_EQ(Word(group->data, entry + 6), WANTED[i].bitCount);
        // The group names its images by number, so the test follows that number instead of
        // assuming one.
        const uint16_t number = Word(group->data, entry + 12);
        // Cuts the image out of the file by the offset and size in its directory entry; windres
        // has to carry these bytes over unchanged.
        const std::string image =
            icon.substr(Dword(icon, 6 + 16 * i + 12), Dword(icon, 6 + 16 * i + 8));
        bool found = false;
        for (const auto& resource : resources) {
            if (resource.type == 3 && resource.name == number) found = resource.data == image;
        }
        EXPECT_TRUE(found) << "icon image " << number << " differs from the file's image";
    }
}

}  // namespace

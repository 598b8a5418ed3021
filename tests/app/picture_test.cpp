// picture_test.cpp -- F11's picture file: its name, the frame through the palette, whole or none
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <ctime>
#include <iterator>
#include <string>
#include <vector>

#include "app/picture.h"
#include "platform/whole_file.h"
#include "sim/state/state.h"
#include "support/palette.h"
#include "tests/app/picture_fixture.h"

namespace {

using namespace picture_test;

std::tm LocalTime(int year, int month, int day, int hour, int minute, int second) {
    std::tm when{};
    when.tm_year = year - 1900;
    when.tm_mon = month - 1;
    when.tm_mday = day;
    when.tm_hour = hour;
    when.tm_min = minute;
    when.tm_sec = second;
    return when;
}

const std::tm WHEN = LocalTime(2026, 12, 21, 21, 15, 30);

TEST(PictureName, IsTheLocalTimeWithACopyNumberFromTheSecondOn) {
    struct Case {
        std::tm when;
        int32_t copy;
        const char* name;
    };
    const Case cases[] = {
        {WHEN, 1, "cinderwick-2026-12-21-211530.png"},
        {WHEN, 2, "cinderwick-2026-12-21-211530-2.png"},
        {WHEN, MAX_PICTURE_COPIES, "cinderwick-2026-12-21-211530-100.png"},
        {LocalTime(2027, 1, 2, 3, 4, 5), 1, "cinderwick-2027-01-02-030405.png"},
        {LocalTime(2030, 10, 31, 0, 0, 0), 1, "cinderwick-2030-10-31-000000.png"},
    };
    for (const Case& c : cases) EXPECT_EQ(PictureName(c.when, c.copy), c.name);
}

TEST(FrameColors, TakesTheTopLeftPixelsThroughThePaletteOrNothing) {
    uint8_t palette[256][4];
    for (int32_t i = 0; i < 256; ++i) {
        palette[i][0] = static_cast<uint8_t>(i);
        palette[i][1] = static_cast<uint8_t>(255 - i);
        palette[i][2] = static_cast<uint8_t>(i * 3);
        palette[i][3] = 0x5A;  // never part of a colour
    }
    struct Case {
        int32_t frameWidth, frameHeight, pitch;
        int32_t width, height;
        bool taken;
    };
    const Case cases[] = {
        {4, 3, 4, 4, 3, true},    // rows packed
        {4, 3, 8, 4, 3, true},    // the bytes past each row's end are left out
        {12, 9, 16, 4, 3, true},  // a larger frame: its top-left corner
        {3, 3, 4, 4, 3, false},   // too narrow
        {4, 2, 4, 4, 3, false},   // too short
        {4, 3, 4, 0, 3, false},   // no size asked for
    };
    for (const Case& c : cases) {
        TestFrame frame(c.frameWidth, c.frameHeight, c.pitch);
        const std::vector<uint8_t> colors = FrameColors(frame.Locked(), c.width, c.height, palette);
        if (c.taken) {
            EXPECT_EQ(colors,
                      ThroughPalette(frame.bytes.data(), c.pitch, c.width, c.height, palette))
                << c.frameWidth << "x" << c.frameHeight << " pitch " << c.pitch;
        } else {
            EXPECT_TRUE(colors.empty())
                << c.frameWidth << "x" << c.frameHeight << " for " << c.width << "x" << c.height;
        }
    }
    TestFrame frame(4, 3, 4);
    LockedBuffer wide = frame.Locked();
    wide.bytesPerPixel = 4;
    EXPECT_TRUE(FrameColors(wide, 4, 3, palette).empty()) << "not an 8-bit frame";
    LockedBuffer none = frame.Locked();
    none.bits = nullptr;
    EXPECT_TRUE(FrameColors(none, 4, 3, palette).empty()) << "no pixels";
}

// Each scheme's palette at the smallest and the largest resolution: the file read back is
// the frame through the palette, pixel for pixel, and the folder holds it alone.
TEST(WritePicture, ReadsBackAsTheFrameThroughThePalette) {
    struct Case {
        int32_t scheme, width, height;
    };
    const Case cases[] = {{0, 320, 240}, {1, 320, 240}, {2, 1600, 1200}};
    for (const Case& c : cases) {
        ScratchFolder folder;
        ASSERT_FALSE(folder.Path().empty());
        BuildPalette(c.scheme);
        TestFrame frame(c.width, c.height, c.width + 4);
        const std::vector<uint8_t> colors =
            FrameColors(frame.Locked(), c.width, c.height, paletteTable);
        std::string path, why;
        ASSERT_EQ(WritePicture(folder.Text(), WHEN, colors, c.width, c.height, &path, &why), 1)
            << why;
        const fs::path expected = folder.Path() / PictureName(WHEN, 1);
        EXPECT_EQ(fs::path(path), expected);
        ExpectPicture(
            expected, c.width, c.height,
            ThroughPalette(frame.bytes.data(), frame.pitch, c.width, c.height, paletteTable));
        const auto files = Contents(folder.Path());
        EXPECT_EQ(files.size(), 1u) << "only the picture, no partial file";
        EXPECT_EQ(files.count(PictureName(WHEN, 1)), 1u);
    }
}

// Names already taken, by a picture of the same second or by a partial file, are passed
// over and what they hold stays as it was.
TEST(WritePicture, TakesTheNextFreeNameAndLeavesTheOthersAlone) {
    ScratchFolder folder;
    ASSERT_FALSE(folder.Path().empty());
    WriteBytes(folder.Path() / PictureName(WHEN, 1), "an earlier picture");
    WriteBytes(folder.Path() / (PictureName(WHEN, 2) + ".part"), "someone's partial file");
    const auto before = Contents(folder.Path());

    BuildPalette(0);
    TestFrame frame(320, 240, 320);
    const std::vector<uint8_t> colors = FrameColors(frame.Locked(), 320, 240, paletteTable);
    std::string path, why;
    ASSERT_EQ(WritePicture(folder.Text(), WHEN, colors, 320, 240, &path, &why), 1) << why;
    EXPECT_EQ(fs::path(path), folder.Path() / PictureName(WHEN, 3));
    ExpectPicture(path, 320, 240, colors);
    auto after = Contents(folder.Path());
    EXPECT_EQ(after.erase(PictureName(WHEN, 3)), 1u);
    EXPECT_TRUE(after == before) << "the folder holds " << Listing(after) << " besides, it held "
                                 << Listing(before);
}

TEST(WritePicture, GivesUpWhenEveryNameOfTheSecondIsTaken) {
    ScratchFolder folder;
    ASSERT_FALSE(folder.Path().empty());
    for (int32_t copy = 1; copy <= MAX_PICTURE_COPIES; ++copy)
        WriteBytes(folder.Path() / PictureName(WHEN, copy), "x");
    const auto before = Contents(folder.Path());
    const std::vector<uint8_t> colors(16 * 16 * 3, 0x80);
    std::string path, why;
    EXPECT_EQ(WritePicture(folder.Text(), WHEN, colors, 16, 16, &path, &why), 0);
    EXPECT_NE(why.find("every name"), std::string::npos) << why;
    ExpectUnchanged(folder.Path(), before, "every name taken");
}

// A folder that is missing, or that sits under a file, gets no picture; the reason names
// the file it could not make, and what was beside it is untouched.
TEST(WritePicture, AFolderThatCannotTakeItSaysWhyAndKeepsWhatWasThere) {
    ScratchFolder scratch;
    ASSERT_FALSE(scratch.Path().empty());
    WriteBytes(scratch.Path() / "a file", "kept as it was");
    WriteBytes(scratch.Path() / PictureName(WHEN, 1), "an earlier picture beside");
    const auto before = Contents(scratch.Path());
    const fs::path folders[] = {scratch.Path() / "missing", scratch.Path() / "a file" / "pictures"};
    const std::vector<uint8_t> colors(32 * 16 * 3, 0x40);
    for (const fs::path& folder : folders) {
        std::string path = "untouched", why;
        EXPECT_EQ(WritePicture(folder.string(), WHEN, colors, 32, 16, &path, &why), 0) << folder;
        EXPECT_EQ(path, "untouched");
        EXPECT_NE(why.find(folder.string()), std::string::npos)
            << "the reason names the folder: " << why;
        EXPECT_GT(why.size(), why.find(folder.string()) + folder.string().size() + 2)
            << "and says why: " << why;
        ExpectUnchanged(scratch.Path(), before, folder.string());
    }
}

#ifndef _WIN32
// A link planted in the pictures folder under a picture's name or its partial file's name
// sends nothing elsewhere: the picture is a file of its own under a free name, and the link
// and where it points stay as they were, with nameless and with named temporaries alike.
TEST(WritePicture, APlantedLinkSendsThePictureNowhereElse) {
    struct Case {
        std::string planted;  // the name the link takes in the pictures folder
        int32_t copy;         // the picture's name then
    };
    const Case cases[] = {{PictureName(WHEN, 1) + ".part", 1}, {PictureName(WHEN, 1), 2}};
    const std::vector<uint8_t> colors(16 * 16 * 3, 0x80);
    for (const bool named : {false, true})
        for (const Case& c : cases) {
            ForceNamedTemporaries(named);
            ScratchFolder folder, elsewhere;
            ASSERT_FALSE(folder.Path().empty() || elsewhere.Path().empty());
            const fs::path link = folder.Path() / c.planted;
            fs::create_symlink(elsewhere.Path() / "taken.png", link);
            std::string path, why;
            const int32_t written = WritePicture(folder.Text(), WHEN, colors, 16, 16, &path, &why);
            ForceNamedTemporaries(false);
            ASSERT_EQ(written, 1) << why;
            EXPECT_EQ(fs::path(path), folder.Path() / PictureName(WHEN, c.copy)) << c.planted;
            EXPECT_FALSE(fs::is_symlink(fs::symlink_status(path)))
                << "the picture is the planted link";
            ExpectPicture(path, 16, 16, colors);
            EXPECT_TRUE(fs::is_symlink(fs::symlink_status(link)))
                << c.planted << " is no link any more";
            EXPECT_TRUE(Contents(elsewhere.Path()).empty())
                << "the link sent the picture elsewhere";
            const auto entries =
                std::distance(fs::directory_iterator(folder.Path()), fs::directory_iterator());
            EXPECT_EQ(entries, 2) << "the link and the picture alone, named " << named;
        }
}
#endif

TEST(WritePicture, RefusesColoursThatAreNotTheSizeGiven) {
    ScratchFolder folder;
    ASSERT_FALSE(folder.Path().empty());
    const std::vector<uint8_t> colors(10 * 10 * 3, 0);
    std::string path, why;
    EXPECT_EQ(WritePicture(folder.Text(), WHEN, colors, 10, 11, &path, &why), 0);
    EXPECT_EQ(WritePicture(folder.Text(), WHEN, {}, 0, 0, &path, &why), 0);
    EXPECT_FALSE(why.empty());
    EXPECT_TRUE(Contents(folder.Path()).empty());
}

}  // namespace

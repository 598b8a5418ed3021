// output_test.cpp -- the renderer's files: complete or untouched, modes, causes
#include <gtest/gtest.h>
#include <png.h>

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/whole_file.h"
#include "tools/render/render_output.h"

namespace {

namespace fs = std::filesystem;

constexpr int32_t WIDTH = 320, HEIGHT = 240;

// A frame of heat values that no encoder can squeeze much: a PNG or GIF of it is about as
// large as its raw bytes.
std::vector<uint8_t> NoisyFrame() {
    std::vector<uint8_t> frame(static_cast<size_t>(WIDTH) * HEIGHT);
    uint32_t state = 12345;
    for (uint8_t& v : frame) {
        state = state * 1664525u + 1013904223u;
        v = static_cast<uint8_t>(state >> 24);
    }
    return frame;
}

uint8_t palette[256][4];

struct Format {
    const char* name;
    std::function<bool(const std::string& path, std::string& error)> write;
};

bool OpenFile(WholeFile& file, const std::string& path, std::string& error) {
    if (file.Examine(path, Placing::Replace) && file.Open()) return true;
    error = WriteFailure(file);
    return false;
}

bool CommitFile(WholeFile& file, std::string& error) {
    if (file.Commit()) return true;
    error = WriteFailure(file);
    return false;
}

bool WriteRawFile(const std::string& path, std::string& error) {
    WholeFile file;
    const std::vector<uint8_t> frame = NoisyFrame();
    return OpenFile(file, path, error) && WriteRaw(file, frame.data(), WIDTH, HEIGHT, error) &&
           CommitFile(file, error);
}

bool WritePngFile(const std::string& path, std::string& error) {
    WholeFile file;
    const std::vector<uint8_t> frame = NoisyFrame();
    return OpenFile(file, path, error) &&
           WritePng(file, frame.data(), WIDTH, HEIGHT, palette, error) && CommitFile(file, error);
}

bool WriteGifFile(const std::string& path, std::string& error) {
    WholeFile file;
    GifWriter gif;
    const std::vector<uint8_t> frame = NoisyFrame();
    return OpenFile(file, path, error) && gif.Open(file, WIDTH, HEIGHT, error) &&
           gif.AddFrame(frame.data(), palette, 2, error) &&
           gif.AddFrame(frame.data(), palette, 2, error) && gif.Close(error) &&
           CommitFile(file, error);
}

const Format FORMATS[] = {{"raw", WriteRawFile}, {"png", WritePngFile}, {"gif", WriteGifFile}};

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::vector<std::string> Entries(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Every case with files that have no name until they are whole (O_TMPFILE) and with the
// named temporaries of filesystems that refuse those.
class RenderOutputTest : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        ForceNamedTemporaries(GetParam());
        char pattern[] = "/tmp/cinderwick-output-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
        for (int i = 0; i < 256; ++i)
            palette[i][0] = palette[i][1] = palette[i][2] = static_cast<uint8_t>(i);
        oldMask = umask(022);
    }
    void TearDown() override {
        ForceNamedTemporaries(false);
        umask(oldMask);
        if (mounted) umount2(mounted->c_str(), MNT_DETACH);
        chmod(folder.c_str(), 0700);
        std::error_code ignored;
        for (const auto& e : fs::recursive_directory_iterator(folder, ignored))
            chmod(e.path().c_str(), 0700);
        fs::remove_all(folder, ignored);
    }
    // A tmpfs of `bytes` at `where`, gone at the end of the test; skips unless root.
    void MountTmpfs(const std::string& where, const std::string& options) {
        if (geteuid() != 0) GTEST_SKIP() << "mounting a tmpfs needs root";
        fs::create_directory(where);
        if (mount("tmpfs", where.c_str(), "tmpfs", 0, options.c_str()) != 0)
            GTEST_SKIP() << "cannot mount a tmpfs here: " << std::strerror(errno);
        mounted = where;
    }
    std::string folder;
    std::optional<std::string> mounted;
    mode_t oldMask = 0;
};

// A new file gets 0666 less the umask, whatever the format (a GIF came out 0600).
TEST_P(RenderOutputTest, NewFilesTakeTheModeOfAnyNewFile) {
    for (const mode_t mask : {022, 027, 0}) {
        umask(mask);
        for (const Format& format : FORMATS) {
            const std::string path = folder + "/new-" + std::to_string(mask) + "." + format.name;
            std::string error;
            ASSERT_TRUE(format.write(path, error)) << error;
            struct stat st {};
            ASSERT_EQ(stat(path.c_str(), &st), 0);
            EXPECT_EQ(st.st_mode & 0777, 0666u & ~mask) << format.name << " umask " << mask;
        }
    }
    EXPECT_EQ(Entries(folder).size(), 9u) << "a temporary stayed behind";
}

// Replacing a file keeps its mode, and nothing but the file is left in the folder.
TEST_P(RenderOutputTest, AReplacedFileKeepsItsModeAndGetsTheNewBytes) {
    for (const Format& format : FORMATS) {
        const std::string path = folder + "/old." + format.name;
        std::ofstream(path) << "old";
        chmod(path.c_str(), 0604);
        std::string error;
        ASSERT_TRUE(format.write(path, error)) << error;
        struct stat st {};
        ASSERT_EQ(stat(path.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0604u) << format.name;
        EXPECT_GT(st.st_size, 1000) << format.name;
    }
    EXPECT_EQ(Entries(folder), (std::vector<std::string>{"old.gif", "old.png", "old.raw"}));
}

// A link is followed: its target gets the new bytes and the link stays a link.
TEST_P(RenderOutputTest, ALinkKeepsPointingAtItsReplacedTarget) {
    const std::string target = folder + "/target.raw", link = folder + "/link.raw";
    std::ofstream(target) << "old";
    ASSERT_EQ(symlink("target.raw", link.c_str()), 0);
    std::string error;
    ASSERT_TRUE(WriteRawFile(link, error)) << error;
    struct stat st {};
    ASSERT_EQ(lstat(link.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(ReadAll(target).size(), static_cast<size_t>(WIDTH) * HEIGHT);
}

// The PNG holds the frame through the palette, pixel for pixel.
TEST_P(RenderOutputTest, APngReadsBackAsTheFrameThroughThePalette) {
    for (int i = 0; i < 256; ++i) {
        palette[i][0] = static_cast<uint8_t>(i);
        palette[i][1] = static_cast<uint8_t>(255 - i);
        palette[i][2] = static_cast<uint8_t>(i / 2);
    }
    const std::string path = folder + "/frame.png";
    std::string error;
    ASSERT_TRUE(WritePngFile(path, error)) << error;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    ASSERT_NE(png_image_begin_read_from_file(&image, path.c_str()), 0) << image.message;
    image.format = PNG_FORMAT_RGB;
    ASSERT_EQ(image.width, static_cast<png_uint_32>(WIDTH));
    ASSERT_EQ(image.height, static_cast<png_uint_32>(HEIGHT));
    std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
    ASSERT_NE(png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr), 0) << image.message;
    const std::vector<uint8_t> frame = NoisyFrame();
    for (size_t i = 0; i < frame.size(); ++i)
        for (int c = 0; c < 3; ++c)
            ASSERT_EQ(rgb[i * 3 + c], palette[frame[i]][c]) << "pixel " << i;
}

// What cannot be written says why, and whatever was there stays.
TEST_P(RenderOutputTest, ATargetThatCannotBeWrittenGivesTheCauseAndStays) {
    fs::create_directory(folder + "/dir");
    const std::string longName(300, 'n');
    const struct {
        std::string path, cause;
    } cases[] = {
        {folder + "/dir", "Is a directory"},
        {folder + "/missing/f.out", "No such file or directory"},
        {folder + "/" + longName, "File name too long"},
        {folder + "/" + std::string(5000, 'd') + "/f", "File name too long"},
    };
    for (const auto& c : cases)
        for (const Format& format : FORMATS) {
            std::string error;
            EXPECT_FALSE(format.write(c.path, error)) << format.name << " " << c.cause;
            EXPECT_NE(error.find("cannot write '"), std::string::npos) << error;
            EXPECT_NE(error.find(c.cause), std::string::npos) << error;
            EXPECT_LT(error.size(), 140u) << "the message repeats the whole name";
        }
    EXPECT_TRUE(fs::is_directory(folder + "/dir"));
    EXPECT_TRUE(fs::is_empty(folder + "/dir"));
    EXPECT_EQ(Entries(folder), std::vector<std::string>{"dir"});
}

// An unwritable folder: by its mode for a user, read-only for root (whom modes do not stop).
TEST_P(RenderOutputTest, AnUnwritableFolderGivesTheCause) {
    const std::string locked = folder + "/locked";
    std::string cause;
    if (geteuid() == 0) {
        MountTmpfs(locked, "size=64k");
        if (IsSkipped()) return;
        std::ofstream(locked + "/kept.raw") << "kept";
        ASSERT_EQ(mount(nullptr, locked.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr), 0)
            << std::strerror(errno);
        cause = "Read-only file system";
    } else {
        fs::create_directory(locked);
        std::ofstream(locked + "/kept.raw") << "kept";
        chmod(locked.c_str(), 0555);
        cause = "Permission denied";
    }
    for (const Format& format : FORMATS) {
        std::string error;
        EXPECT_FALSE(format.write(locked + "/kept.raw", error)) << format.name;
        EXPECT_NE(error.find(cause), std::string::npos) << error;
    }
    EXPECT_EQ(ReadAll(locked + "/kept.raw"), "kept");
}

// A pipe is written in place: the reader gets every byte, and the pipe stays a pipe.
TEST_P(RenderOutputTest, APipeIsWrittenInPlace) {
    const std::string pipe = folder + "/pipe";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    std::string received;
    std::thread reader([&] { received = ReadAll(pipe); });
    std::string error;
    EXPECT_TRUE(WriteRawFile(pipe, error)) << error;
    reader.join();
    EXPECT_EQ(received.size(), static_cast<size_t>(WIDTH) * HEIGHT);
    struct stat st {};
    ASSERT_EQ(lstat(pipe.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    EXPECT_EQ(Entries(folder), std::vector<std::string>{"pipe"});
}

// A device that is always full (the test's own node, char 1,7) fails with the cause and
// is still there afterwards: libpng's own writer used to remove it.
TEST_P(RenderOutputTest, AFullDeviceGivesTheCauseAndStays) {
    if (geteuid() != 0) GTEST_SKIP() << "mknod needs root";
    const std::string node = folder + "/full";
    ASSERT_EQ(mknod(node.c_str(), S_IFCHR | 0666, makedev(1, 7)), 0) << std::strerror(errno);
    for (const Format& format : FORMATS) {
        std::string error;
        EXPECT_FALSE(format.write(node, error)) << format.name;
        EXPECT_NE(error.find("No space left on device"), std::string::npos)
            << format.name << ": " << error;
        struct stat st {};
        ASSERT_EQ(lstat(node.c_str(), &st), 0) << format.name << " removed the device";
        EXPECT_TRUE(S_ISCHR(st.st_mode));
    }
    EXPECT_EQ(Entries(folder), std::vector<std::string>{"full"});
}

// A full disk (a tmpfs smaller than the file): the file that was there stays as it was,
// and no partial file is left.
TEST_P(RenderOutputTest, AFullDiskLeavesTheOldFileAndNoPartOfTheNew) {
    const std::string disk = folder + "/disk";
    MountTmpfs(disk, "size=48k");
    if (IsSkipped()) return;
    for (const Format& format : FORMATS) {
        const std::string path = disk + "/kept." + format.name;
        std::ofstream(path) << "kept";
        std::string error;
        EXPECT_FALSE(format.write(path, error)) << format.name;
        EXPECT_NE(error.find("No space left on device"), std::string::npos)
            << format.name << ": " << error;
        EXPECT_EQ(ReadAll(path), "kept") << format.name;
    }
    EXPECT_EQ(Entries(disk), (std::vector<std::string>{"kept.gif", "kept.png", "kept.raw"}));
}

INSTANTIATE_TEST_SUITE_P(Temporaries, RenderOutputTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "Named" : "Nameless";
                         });

// The 16-bit delay field holds the longest delay for any K beyond it, instead of wrapping
// (41943 gave 0, 1000000 gave 55172).
TEST(GifDelay, IsTheFramesTimeAt64FramesASecondHeldAtTheFieldsMost) {
    const struct {
        int32_t every, centiseconds;
    } cases[] = {{1, 2},
                 {3, 5},
                 {64, 100},
                 {41942, 65534},
                 {41943, MAX_GIF_DELAY},
                 {1000000, MAX_GIF_DELAY}};
    for (const auto& c : cases)
        EXPECT_EQ(GifDelayFor(c.every), c.centiseconds) << "every " << c.every;
}

}  // namespace

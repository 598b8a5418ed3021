// picture_key_test.cpp -- F11 in the running program: the pictures folder, a write cut short
//
// Linux only: each test gives the process a home, a configuration folder and a pictures
// folder of its own (CI runs as root with its own home, which no test may write to).
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/picture.h"
#include "display/display_surface.h"
#include "platform/platform.h"
#include "platform/whole_file.h"
#include "sim/state/clock.h"
#include "sim/frame/frame_step.h"
#include "sim/state/random.h"
#include "sim/state/state.h"
#include "sim/state/window_handles.h"
#include "support/palette.h"
#include "tests/app/picture_fixture.h"
#include "tests/app/test_display.h"

namespace {

using namespace picture_test;

constexpr WPARAM F11 = 0x7A;                           // Win32's virtual-key code of F11
constexpr LPARAM FIRST_PRESS = 1;                      // repeat count 1
constexpr LPARAM AUTO_REPEAT = 1 | (LPARAM{1} << 30);  // bit 30: the key was already down
constexpr HRESULT PATH_NOT_FOUND = static_cast<HRESULT>(0x80070003u);
constexpr HRESULT ACCESS_DENIED = static_cast<HRESULT>(0x80070005u);
constexpr HRESULT NAME_TOO_LONG = static_cast<HRESULT>(0x800700CEu);
constexpr HRESULT INVALID_ARGUMENT = static_cast<HRESULT>(0x80070057u);

// One environment variable set for a test's lifetime and put back afterwards.
class ScopedVariable {
public:
    ScopedVariable(const char* name, const std::string& value) : name_(name) {
        const char* old = std::getenv(name);
        hadValue_ = old != nullptr;
        if (old) old_ = old;
        setenv(name, value.c_str(), 1);
    }
    ~ScopedVariable() {
        if (hadValue_) setenv(name_, old_.c_str(), 1);
        else unsetenv(name_);
    }
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    const char* name_;
    bool hadValue_ = false;
    std::string old_;
};

// A home and a configuration folder of the test's own; the pictures folder that
// user-dirs.dirs names is set with NamePictures.
class OwnHome {
public:
    OwnHome()
        : home_(scratch_.Path() / "home"),
          config_(scratch_.Path() / "config"),
          homeVariable_("HOME", home_.string()),
          configVariable_("XDG_CONFIG_HOME", config_.string()) {
        fs::create_directories(home_);
        fs::create_directories(config_);
    }
    // Writes user-dirs.dirs with the pictures folder as xdg-user-dirs-update writes it.
    void NamePictures(const std::string& relativeToHome) const {
        WriteBytes(config_ / "user-dirs.dirs",
                   "# written by the test\nXDG_PICTURES_DIR=\"$HOME/" + relativeToHome + "\"\n");
    }
    const fs::path& Home() const { return home_; }

private:
    ScratchFolder scratch_;
    fs::path home_, config_;
    ScopedVariable homeVariable_, configVariable_;
};

std::string AskFolder(int folder, HRESULT* result) {
    char path[MAX_PATH];
    std::memset(path, 'x', sizeof path);
    *result = SHGetFolderPathA(nullptr, folder, nullptr, SHGFP_TYPE_CURRENT, path);
    return path;
}

TEST(PicturesFolder, IsWhatXdgUserDirNamesElseTheHome) {
    struct Case {
        const char* what;
        const char* named;  // the pictures folder in user-dirs.dirs, under $HOME; null: no file
        const char* madeBefore;  // a folder made under $HOME first, or null
        const char* fileBefore;  // a regular file made under $HOME first, or null
        bool create;             // CSIDL_FLAG_CREATE
        bool hideTool;           // no xdg-user-dir on PATH
        HRESULT result;
        const char* answer;  // the folder answered, under $HOME ("" is $HOME itself)
    };
    const std::string tooLong(MAX_PATH, 'p');
    const Case cases[] = {
        {"named and there", "Shots", "Shots", nullptr, false, false, S_OK, "Shots"},
        {"named, missing, made", "Shots", nullptr, nullptr, true, false, S_OK, "Shots"},
        {"named, missing, made with its parents", "a/b/Shots", nullptr, nullptr, true, false, S_OK,
         "a/b/Shots"},
        {"named, missing, not to be made", "Shots", nullptr, nullptr, false, false, PATH_NOT_FOUND,
         nullptr},
        {"named under a file", "file/Shots", nullptr, "file", true, false, PATH_NOT_FOUND, nullptr},
        {"named, too long", tooLong.c_str(), nullptr, nullptr, true, false, NAME_TOO_LONG, nullptr},
        {"none named", nullptr, nullptr, nullptr, true, false, S_OK, ""},
        {"no xdg-user-dir to ask", "Shots", "Shots", nullptr, true, true, S_OK, ""},
    };
    for (const Case& c : cases) {
        OwnHome home;
        if (c.named) home.NamePictures(c.named);
        if (c.madeBefore) fs::create_directories(home.Home() / c.madeBefore);
        if (c.fileBefore) WriteBytes(home.Home() / c.fileBefore, "a file");
        ScratchFolder emptyPath;
        const std::string path =
            c.hideTool ? emptyPath.Text() : (std::getenv("PATH") ? std::getenv("PATH") : "");
        ScopedVariable pathVariable("PATH", path);
        HRESULT result = 0;
        const std::string answer =
            AskFolder(CSIDL_MYPICTURES | (c.create ? CSIDL_FLAG_CREATE : 0), &result);
        EXPECT_EQ(result, c.result) << c.what;
        if (c.answer) {
            const fs::path expected =
                std::string(c.answer).empty() ? home.Home() : home.Home() / c.answer;
            EXPECT_EQ(answer, expected.string()) << c.what;
            EXPECT_TRUE(fs::is_directory(expected)) << c.what;
        } else {
            EXPECT_EQ(answer, "") << c.what;
        }
    }
}

TEST(PicturesFolder, RefusesOtherFoldersAndANullPath) {
    HRESULT result = 0;
    EXPECT_EQ(AskFolder(0x0005, &result), "");  // CSIDL_PERSONAL: not a folder the program asks for
    EXPECT_EQ(result, INVALID_ARGUMENT);
    EXPECT_EQ(SHGetFolderPathA(nullptr, CSIDL_MYPICTURES, nullptr, SHGFP_TYPE_CURRENT, nullptr),
              INVALID_ARGUMENT);
}

TEST(PicturesFolder, AFolderThatMayNotBeMadeIsDenied) {
    if (geteuid() == 0) GTEST_SKIP() << "root may make folders anywhere";
    OwnHome home;
    home.NamePictures("locked/Shots");
    fs::create_directories(home.Home() / "locked");
    fs::permissions(home.Home() / "locked", fs::perms::owner_read | fs::perms::owner_exec);
    HRESULT result = 0;
    EXPECT_EQ(AskFolder(CSIDL_MYPICTURES | CSIDL_FLAG_CREATE, &result), "");
    EXPECT_EQ(result, ACCESS_DENIED);
}

// A write that the file system cuts short (here the file size limit, which holds for root
// too; a full disk fails the same way) leaves no partial file and keeps what was there,
// with nameless and with named temporaries; the reason names the picture's name.
TEST(PicturesFolder, AWriteCutShortLeavesNoPartialFile) {
    for (const bool named : {false, true}) {
        ScratchFolder folder;
        ASSERT_FALSE(folder.Path().empty());
        WriteBytes(folder.Path() / "earlier.png", "an earlier picture");
        const auto before = Contents(folder.Path());
        // Colours that barely compress, so that the file is far above the limit.
        std::vector<uint8_t> colors(640 * 480 * 3);
        uint32_t state = 1;
        for (uint8_t& c : colors)
            c = static_cast<uint8_t>((state = state * 1103515245u + 12345u) >> 24);

        ForceNamedTemporaries(named);
        constexpr rlim_t LIMIT = 64 * 1024;
        rlimit saved{};
        ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
        ASSERT_TRUE(saved.rlim_max == RLIM_INFINITY || saved.rlim_max > LIMIT);
        void (*savedSignal)(int) = signal(SIGXFSZ, SIG_IGN);  // the write then fails with EFBIG
        rlimit limited = saved;
        limited.rlim_cur = LIMIT;
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
        std::string path = "untouched", why;
        const std::tm when{};
        const int32_t written = WritePicture(folder.Text(), when, colors, 640, 480, &path, &why);
        setrlimit(RLIMIT_FSIZE, &saved);
        signal(SIGXFSZ, savedSignal);
        ForceNamedTemporaries(false);

        EXPECT_EQ(written, 0);
        EXPECT_EQ(path, "untouched");
        const std::string picture = (folder.Path() / PictureName(when, 1)).string();
        EXPECT_EQ(why, "cannot write " + picture + ": " + std::strerror(EFBIG))
            << "named " << named;
        ExpectUnchanged(folder.Path(), before, "a write cut short");
    }
}

// The running program: start-up, a few frames, then F11 in windowed and in full-screen
// mode. The picture is the frame through the palette at the simulation's size, the line
// on standard error names it, and nothing the program keeps has changed.
class PictureKeyTest : public ::testing::Test {
protected:
    static int64_t Clock() { return 1700000000; }

    void SetUp() override {
        UseTestDisplay();
        ResetProgramState();
        calendarClock = Clock;
        ASSERT_EQ(StartProgram(nullptr), 1);
        Drain();
    }
    void TearDown() override {
        screen.Destroy();
        if (mainWindow && IsWindow(mainWindow)) DestroyWindow(mainWindow);
        Drain();
        mainWindow = controlDialog = nullptr;
        calendarClock = ReadCalendarTime;
        ResetProgramState();
    }
    static void Drain() {
        MSG msg{};
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message != WM_QUIT && !IsDialogMessageA(controlDialog, &msg))
                DispatchMessageA(&msg);
        }
    }
    static std::vector<uint8_t> FrameBytes() {
        LockedBuffer locked{};
        if (!screen.Lock(&locked)) return {};
        std::vector<uint8_t> bytes(locked.bits,
                                   locked.bits + static_cast<size_t>(locked.pitch) * locked.height);
        screen.Unlock();
        return bytes;
    }
    // Everything of the program's own that F11 could disturb, as bytes.
    static std::string Kept() {
        std::string kept(reinterpret_cast<const char*>(particles), sizeof particles);
        const uint32_t random = sim::RandomState();
        kept.append(reinterpret_cast<const char*>(&random), sizeof random);
        for (const int32_t value : {frameCount, modeChangePending, kickRequested, freezeRequested,
                                    explodeRequested, cometRequested, emitterRequested, fullScreen,
                                    simWidth, simHeight, screen.LockCount()})
            kept.append(reinterpret_cast<const char*>(&value), sizeof value);
        kept.append(reinterpret_cast<const char*>(paletteTable), sizeof paletteTable);
        const std::vector<uint8_t> frame = FrameBytes();
        kept.append(frame.begin(), frame.end());
        return kept;
    }
    static std::string PressF11(LPARAM data) {
        ::testing::internal::CaptureStderr();
        MainWindowProc(mainWindow, WM_KEYDOWN, F11, data);
        return ::testing::internal::GetCapturedStderr();
    }
};

TEST_F(PictureKeyTest, F11KeepsThePictureOfTheFrameAndChangesNothing) {
    struct Case {
        const char* what;
        int32_t full, width, height, scheme;
    };
    const Case cases[] = {{"windowed", 0, 640, 480, 1}, {"full screen", 1, 320, 240, 2}};
    for (const Case& c : cases) {
        OwnHome home;
        home.NamePictures("Shots");
        const fs::path shots = home.Home() / "Shots";  // missing: F11 makes it
        simWidth = c.width;
        simHeight = c.height;
        fullScreen = c.full;
        modeChangePending = 1;
        randomEvents = 0;
        colorScheme = c.scheme;
        BuildPalette(c.scheme);
        ::testing::internal::CaptureStderr();
        for (int32_t frame = 0; frame < 12; ++frame) FrameStep();
        ::testing::internal::GetCapturedStderr();
        ASSERT_EQ(screen.IsFullScreen(), c.full) << c.what;

        const std::string before = Kept();
        LockedBuffer locked{};
        ASSERT_TRUE(screen.Lock(&locked)) << c.what;
        const std::vector<uint8_t> expected =
            ThroughPalette(locked.bits, locked.pitch, c.width, c.height, paletteTable);
        screen.Unlock();

        const std::string said = PressF11(FIRST_PRESS);
        const auto files = Contents(shots);
        ASSERT_EQ(files.size(), 1u) << c.what << ": " << said;
        const fs::path picture = shots / files.begin()->first;
        EXPECT_EQ(said, "Saved the picture as " + picture.string() + "\n") << c.what;
        ExpectPicture(picture, c.width, c.height, expected);
        EXPECT_TRUE(Kept() == before) << c.what << ": F11 changed the program's state or frame";

        EXPECT_EQ(PressF11(AUTO_REPEAT), "") << c.what << ": a held key keeps one picture";
        EXPECT_EQ(Contents(shots).size(), 1u) << c.what;
        PressF11(FIRST_PRESS);
        EXPECT_EQ(Contents(shots).size(), 2u) << c.what << ": a new press, a new picture";
    }
}

TEST_F(PictureKeyTest, F11WithoutAPicturesFolderSaysWhyAndChangesNothing) {
    OwnHome home;
    home.NamePictures("file/Shots");
    WriteBytes(home.Home() / "file", "not a folder");
    FrameStep();
    const std::string before = Kept();
    const auto homeBefore = Contents(home.Home());
    EXPECT_EQ(PressF11(FIRST_PRESS),
              "Could not save the picture: no pictures folder (error 0x80070003: it is missing and "
              "cannot be made)\n");
    ExpectUnchanged(home.Home(), homeBefore, "no pictures folder");
    EXPECT_TRUE(Kept() == before);
    EXPECT_TRUE(IsWindow(mainWindow)) << "the program runs on";
}

}  // namespace

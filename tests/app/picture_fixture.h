// picture_fixture.h -- what the picture tests share: a scratch folder, its contents, a test frame
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <system_error>
#include <vector>

#include "sim/state/state.h"
#include "tests/picture_decode.h"

namespace picture_test {

namespace fs = std::filesystem;

// A new empty folder under the system's temporary folder, removed with all it holds.
class ScratchFolder {
public:
    ScratchFolder() {
        std::error_code error;
        const fs::path base = fs::temp_directory_path(error);
        const auto stamp = static_cast<unsigned long long>(std::time(nullptr));
        for (unsigned attempt = 0; attempt < 1000 && path_.empty(); ++attempt) {
            const fs::path candidate = base / ("cinderwick-picture-test-" + std::to_string(stamp) +
                                               "-" + std::to_string(attempt));
            if (fs::create_directory(candidate, error)) path_ = candidate;
        }
    }
    ~ScratchFolder() {
        std::error_code error;
        if (!path_.empty()) {
            fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, error);
            fs::remove_all(path_, error);
        }
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const fs::path& Path() const { return path_; }
    std::string Text() const { return path_.string(); }

private:
    fs::path path_;
};

inline std::string ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteBytes(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

// Every file under a folder, by its path relative to the folder, with its bytes.
inline std::map<std::string, std::string> Contents(const fs::path& folder) {
    std::map<std::string, std::string> files;
    std::error_code error;
    for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end;
         it.increment(error)) {
        if (it->is_regular_file(error))
            files[fs::relative(it->path(), folder).generic_string()] = ReadBytes(it->path());
    }
    return files;
}

// A folder's file names with their sizes, for the messages of failed comparisons.
inline std::string Listing(const std::map<std::string, std::string>& files) {
    std::string text = "{";
    for (const auto& [name, bytes] : files)
        text += " " + name + " (" + std::to_string(bytes.size()) + " bytes)";
    return text + " }";
}

// Holds a folder to the files it had, byte for byte.
inline void ExpectUnchanged(const fs::path& folder,
                            const std::map<std::string, std::string>& before,
                            const std::string& what) {
    const auto after = Contents(folder);
    EXPECT_TRUE(after == before) << what << ": the folder holds " << Listing(after) << ", it held "
                                 << Listing(before);
}

// An 8-bit frame whose rows are `pitch` bytes, the bytes past `width` in each row set to
// `padding`; the pixels run through all 256 values in a pattern that differs by row.
struct TestFrame {
    int32_t width, height, pitch;
    std::vector<uint8_t> bytes;

    TestFrame(int32_t w, int32_t h, int32_t p, uint8_t padding = 0xEE)
        : width(w),
          height(h),
          pitch(p),
          bytes(static_cast<size_t>(p) * static_cast<size_t>(h), padding) {
        for (int32_t y = 0; y < h; ++y) {
            for (int32_t x = 0; x < w; ++x)
                bytes[static_cast<size_t>(y) * p + x] =
                    static_cast<uint8_t>(x * 7 + y * 13 + (x * y) % 5);
        }
    }
    LockedBuffer Locked() {
        LockedBuffer locked{};
        locked.bytesPerPixel = 1;
        locked.width = width;
        locked.height = height;
        locked.pitch = pitch;
        locked.bits = bytes.data();
        return locked;
    }
};

// The frame's top-left w x h pixels looked up in the palette one by one, for comparison.
inline std::vector<uint8_t> ThroughPalette(const uint8_t* bits, int32_t pitch, int32_t w, int32_t h,
                                           const uint8_t palette[256][4]) {
    std::vector<uint8_t> rgb;
    for (int32_t y = 0; y < h; ++y) {
        for (int32_t x = 0; x < w; ++x) {
            const uint8_t* entry = palette[bits[static_cast<size_t>(y) * pitch + x]];
            rgb.insert(rgb.end(), entry, entry + 3);
        }
    }
    return rgb;
}

// Decodes the PNG at path and holds it to the expected size and colours.
inline void ExpectPicture(const fs::path& path, int32_t width, int32_t height,
                          const std::vector<uint8_t>& rgb) {
    DecodedPicture decoded;
    std::string why;
    ASSERT_TRUE(DecodePng(path.string(), &decoded, &why)) << path << ": " << why;
    EXPECT_EQ(decoded.width, width) << path;
    EXPECT_EQ(decoded.height, height) << path;
    EXPECT_TRUE(decoded.rgb == rgb)
        << path << ": the colours differ from the frame through the palette";
}

}  // namespace picture_test

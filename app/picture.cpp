// picture.cpp -- F11's picture: the frame through the palette as a PNG, written whole or not at all
#include "app/picture.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include <stb_image_write.h>

#include "display/display_surface.h"
#include "platform/platform.h"
#include "platform/whole_file.h"

namespace {

constexpr const char* PARTIAL_SUFFIX =
    ".part";  // a file another writer has under way for that name

// Collects the encoder's output; it hands over the whole file in one or more pieces.
void AppendBytes(void* context, void* data, int size) {
    auto* out = static_cast<std::vector<uint8_t>*>(context);
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    out->insert(out->end(), bytes, bytes + size);
}

// Windows folders come back with backslashes, Linux ones start with a slash.
std::string JoinPath(const std::string& folder, const std::string& name) {
    if (folder.empty()) return name;
    const char last = folder.back();
    if (last == '/' || last == '\\') return folder + name;
    return folder + (folder[0] == '/' ? "/" : "\\") + name;
}

std::string Reason(const char* what, const std::string& path, int error) {
    return std::string(what) + " " + path + ": " + std::strerror(error);
}

// 1 when nothing has that name; 0 when something has (a file or folder that opens, or one
// that may not be opened); -1 (reason in *why) when the folder cannot be looked into, so
// that no name there would do. Plain C, the same in both builds.
int32_t NameIsFree(const std::string& path, std::string* why) {
    errno = 0;
    std::FILE* existing = std::fopen(path.c_str(), "rb");
    if (existing) {
        std::fclose(existing);
        return 0;
    }
    if (errno == ENOENT) return 1;
    if (errno == EACCES || errno == EISDIR) return 0;
    *why = Reason("cannot look at", path, errno != 0 ? errno : EIO);
    return -1;
}

// The folder query's answers that have a plain reason: HRESULT_FROM_WIN32 of
// ERROR_PATH_NOT_FOUND, ERROR_ACCESS_DENIED and ERROR_FILENAME_EXCED_RANGE.
std::string FolderError(HRESULT result) {
    char code[16];
    std::snprintf(code, sizeof code, "0x%08lX",
                  static_cast<unsigned long>(static_cast<DWORD>(result)));
    const char* reason = "";
    switch (static_cast<DWORD>(result)) {
    case 0x80070003u: reason = ": it is missing and cannot be made"; break;
    case 0x80070005u: reason = ": it may not be made"; break;
    case 0x800700CEu: reason = ": its name is too long"; break;
    default: break;
    }
    return std::string("no pictures folder (error ") + code + reason + ")";
}

void Report(const std::string& line) { OutputDebugStringA((line + "\n").c_str()); }

}  // namespace

std::vector<uint8_t> FrameColors(const LockedBuffer& frame, int32_t width, int32_t height,
                                 const uint8_t palette[256][4]) {
    if (!frame.bits || frame.bytesPerPixel != 1 || width <= 0 || height <= 0 ||
        frame.width < width || frame.height < height || frame.pitch < width)
        return {};
    std::vector<uint8_t> colors(static_cast<size_t>(width) * static_cast<size_t>(height) * 3);
    uint8_t* out = colors.data();
    for (int32_t y = 0; y < height; ++y) {
        const uint8_t* row = frame.bits + static_cast<ptrdiff_t>(y) * frame.pitch;
        for (int32_t x = 0; x < width; ++x) {
            const uint8_t* entry = palette[row[x]];
            *out++ = entry[0];
            *out++ = entry[1];
            *out++ = entry[2];
        }
    }
    return colors;
}

std::string PictureName(const std::tm& when, int32_t copy) {
    char name[80];
    const int length = std::snprintf(name, sizeof name, "cinderwick-%04d-%02d-%02d-%02d%02d%02d",
                                     when.tm_year + 1900, when.tm_mon + 1, when.tm_mday,
                                     when.tm_hour, when.tm_min, when.tm_sec);
    const size_t used = length < 0 ? 0 : std::min(static_cast<size_t>(length), sizeof name - 1);
    if (copy >= 2)
        std::snprintf(name + used, sizeof name - used, "-%d.png", static_cast<int>(copy));
    else std::snprintf(name + used, sizeof name - used, ".png");
    return name;
}

int32_t WritePicture(const std::string& folder, const std::tm& when,
                     const std::vector<uint8_t>& colors, int32_t width, int32_t height,
                     std::string* path, std::string* why) {
    if (width <= 0 || height <= 0 ||
        colors.size() != static_cast<size_t>(width) * static_cast<size_t>(height) * 3) {
        *why = "no frame to save";
        return 0;
    }
    std::vector<uint8_t> png;
    if (!stbi_write_png_to_func(AppendBytes, &png, width, height, 3, colors.data(), width * 3) ||
        png.empty()) {
        *why = "the PNG encoder failed";
        return 0;
    }
    for (int32_t copy = 1; copy <= MAX_PICTURE_COPIES; ++copy) {
        const std::string target = JoinPath(folder, PictureName(when, copy));
        const std::string partial = target + PARTIAL_SUFFIX;
        const int32_t targetFree = NameIsFree(target, why);
        if (targetFree < 0) return 0;
        if (targetFree == 0) continue;
        // Another writer's partial file of that name leaves the name to it.
        const int32_t partialFree = NameIsFree(partial, why);
        if (partialFree < 0) return 0;
        if (partialFree == 0) continue;
        // Made where no one sees it and linked to the name only when whole and on the disk;
        // a name taken meanwhile (by anything, a link too) passes to the next.
        WholeFile file;
        if (file.Examine(target, Placing::NewName) && file.Open() &&
            file.Write(png.data(), png.size()) && file.Commit()) {
            *path = target;
            return 1;
        }
        if (file.Error() == EEXIST) continue;
        *why = Reason("cannot write", target, file.Error());
        return 0;
    }
    *why = "every name for this second is taken in " + folder;
    return 0;
}

int32_t SavePicture() {
    LockedBuffer frame{};
    if (!screen.Lock(&frame)) {
        Report("Could not save the picture: the frame cannot be read");
        return 0;
    }
    const std::vector<uint8_t> colors = FrameColors(frame, simWidth, simHeight, paletteTable);
    screen.Unlock();
    if (colors.empty()) {
        Report("Could not save the picture: the frame is not " + std::to_string(simWidth) + " x " +
               std::to_string(simHeight) + " pixels of 8 bits");
        return 0;
    }

    char folder[MAX_PATH] = {};
    const HRESULT found = SHGetFolderPathA(nullptr, CSIDL_MYPICTURES | CSIDL_FLAG_CREATE, nullptr,
                                           SHGFP_TYPE_CURRENT, folder);
    if (found != S_OK) {
        Report("Could not save the picture: " + FolderError(found));
        return 0;
    }
    const std::time_t now = std::time(nullptr);
    const std::tm* local = std::localtime(&now);
    const std::tm when = local ? *local : std::tm{};
    std::string path, why;
    if (!WritePicture(folder, when, colors, simWidth, simHeight, &path, &why)) {
        Report("Could not save the picture: " + why);
        return 0;
    }
    Report("Saved the picture as " + path);
    return 1;
}

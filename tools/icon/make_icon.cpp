// make_icon.cpp -- writes the program's icon file, or the theme's PNG icons
//
// Usage: make_icon <output.ico>     run by hand after changing the artwork (the committed
//                                   copy is app/cinderwick.ico)
//        make_icon --theme <folder> writes <folder>/NxN/apps/cinderwick.png for each theme
//                                   size; the build runs it for `make install`
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include <stb_image_write.h>

#include "tools/icon/icon_art.h"

namespace {

// Saves the program's icon artwork to disk, in one of two modes that main picks from the
// arguments. The .ico bytes go straight to WriteFile. Theme mode makes the folders for a size,
// encodes its pixels into memory through AppendBytes, and opens the output file only after
// encoding has succeeded. Failures are printed to stderr; the exit status is 0 for success, 1 for
// failed work and 2 for bad arguments.
bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::FILE* out = std::fopen(path.c_str(), "wb");
    bool written = out && std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
    if (out && std::fclose(out) != 0) written = false;
    if (!written)
        std::fprintf(stderr, "make_icon: cannot write %s: %s\n", path.c_str(),
                     std::strerror(errno));
    return written;
}

// Appends instead of assigning, so the PNG is whole however many pieces the encoder hands over.
void AppendBytes(void* context, void* data, int size) {
    auto* out = static_cast<std::vector<uint8_t>*>(context);
    out->insert(out->end(), static_cast<const uint8_t*>(data),
                static_cast<const uint8_t*>(data) + size);
}

// An existing folder counts as success, so the tool can run again over its old output.
bool MakeFolder(const std::string& path) {
    if (mkdir(path.c_str(), 0777) == 0 || errno == EEXIST) return true;
    std::fprintf(stderr, "make_icon: cannot make %s: %s\n", path.c_str(), std::strerror(errno));
    return false;
}

int WriteTheme(const std::string& folder) {
    if (!MakeFolder(folder)) return 1;
    for (const int size : THEME_ICON_SIZES) {
        const std::string sized = folder + "/" + std::to_string(size) + "x" + std::to_string(size);
        // mkdir makes one level at a time, so the parent must come first.
        if (!MakeFolder(sized) || !MakeFolder(sized + "/apps")) return 1;
        const std::vector<uint8_t> pixels = BuildThemeIcon(size);
        std::vector<uint8_t> png;
        if (!stbi_write_png_to_func(AppendBytes, &png, size, size, 4, pixels.data(), size * 4)) {
            std::fprintf(stderr, "make_icon: the PNG encoder failed at %d pixels\n", size);
            return 1;
        }
        if (!WriteFile(sized + "/apps/cinderwick.png", png)) return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--theme") == 0) return WriteTheme(argv[2]);
    // A leading '-' is refused so that "--theme" without a folder does not become an output file
    // name.
    if (argc != 2 || argv[1][0] == '-') {
        std::fprintf(stderr, "usage: make_icon <output.ico> | make_icon --theme <folder>\n");
        return 2;
    }
    return WriteFile(argv[1], BuildProgramIcon()) ? 0 : 1;
}

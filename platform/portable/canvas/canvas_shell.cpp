// canvas_shell.cpp -- what the shell does in a page: links open in a new tab, F11's pictures become downloads
//
// A page starts no programs: ShellExecuteA's links open in a new tab (HostOpenLink), and
// SHGetFolderPathA, which cannot ask xdg-user-dir, answers the home folder of the page's memory
// file system; a picture saved there is offered as a download and removed. That file system has
// no hard links, by which a file made whole takes its new name: the host's linkat copies.
#include <dirent.h>
#include <emscripten.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/portable/canvas/canvas_host.h"

namespace portable {

namespace {

// A new tab that cannot reach back into the page.
// clang-format off
EM_JS(void, JsOpenLink, (const char* target), {
    window.open(UTF8ToString(target), "_blank", "noopener");
});
// clang-format on

// Offers the bytes as a download of that name.
// clang-format off
EM_JS(void, JsDownload, (const char* name, const uint8_t* bytes, int32_t size), {
    var data = HEAPU8.slice(bytes, bytes + size);
    var link = document.createElement("a");
    link.href = URL.createObjectURL(new Blob([data], {type: "image/png"}));
    link.download = UTF8ToString(name);
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(function() { URL.revokeObjectURL(link.href); }, 10000);
});
// clang-format on

bool IsPicture(const char* name) {
    const size_t length = std::strlen(name);
    return std::strncmp(name, "cinderwick-", 11) == 0 && length > 4 &&
           std::strcmp(name + length - 4, ".png") == 0;
}

}  // namespace

void OfferSavedPictures() {
    CanvasHostState& host = CanvasHost();
    if (host.pictureWatch <= 0) return;
    --host.pictureWatch;
    const char* home = std::getenv("HOME");
    DIR* folder = home ? opendir(home) : nullptr;
    if (!folder) return;
    std::vector<std::string> found;
    while (const dirent* entry = readdir(folder))
        if (IsPicture(entry->d_name)) found.push_back(entry->d_name);
    closedir(folder);
    for (const std::string& name : found) {
        const std::string path = std::string(home) + "/" + name;
        std::FILE* file = std::fopen(path.c_str(), "rb");
        if (!file) continue;
        std::vector<uint8_t> bytes;
        uint8_t chunk[65536];
        for (size_t got; (got = std::fread(chunk, 1, sizeof chunk, file)) > 0;)
            bytes.insert(bytes.end(), chunk, chunk + got);
        std::fclose(file);
        JsDownload(name.c_str(), bytes.data(), static_cast<int32_t>(bytes.size()));
        unlink(path.c_str());
        host.pictureWatch = 0;
    }
}

bool HostOpenLink(const char* target) {
    JsOpenLink(target);
    return true;
}

}  // namespace portable

// A new name for a file, made as a copy beside it; EEXIST when the name is taken. The page
// runs one thread, so no one sees the copy half made.
extern "C" int linkat(int fromFolder, const char* from, int toFolder, const char* to, int) {
    const int source = openat(fromFolder, from, O_RDONLY | O_CLOEXEC);
    if (source < 0) return -1;
    const int target = openat(toFolder, to, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (target < 0) {
        const int cause = errno;
        close(source);
        errno = cause;
        return -1;
    }
    char chunk[65536];
    ssize_t got = 0;
    while ((got = read(source, chunk, sizeof chunk)) > 0)
        if (write(target, chunk, static_cast<size_t>(got)) != got) got = -1;
    const int cause = got < 0 ? (errno ? errno : EIO) : 0;
    close(source);
    close(target);
    if (cause == 0) return 0;
    unlinkat(toFolder, to, 0);
    errno = cause;
    return -1;
}

// shell32.cpp -- ShellExecuteA over xdg-open (posix_spawnp); SHGetFolderPathA over xdg-user-dir
#include "platform/portable/api/shell32.h"

#include <fcntl.h>
#include <pwd.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "platform/portable/win32/layer.h"
#include "platform/portable/api/test_hooks.h"

extern char** environ;

namespace {

constexpr intptr_t ERROR_FILE_NOT_FOUND_CODE = 2;
constexpr intptr_t SE_ERR_NOASSOC_CODE = 31;
constexpr intptr_t STARTED = 42;  // any value above 32 means success

HINSTANCE Result(intptr_t code) { return reinterpret_cast<HINSTANCE>(code); }

// posix_spawnp; the browser build's libc starts no process (ENOSYS): its host opens links.
int StartProcess(pid_t* child, const char* program, const posix_spawn_file_actions_t* actions,
                 char** argv) {
#if defined(__EMSCRIPTEN__)
    (void)child, (void)program, (void)actions, (void)argv;
    return ENOSYS;
#else
    return posix_spawnp(child, program, actions, nullptr, argv, environ);
#endif
}

}  // namespace

HINSTANCE WINAPI ShellExecuteA(HWND window, LPCSTR operation, LPCSTR file, LPCSTR parameters,
                               LPCSTR directory, INT showCommand) {
    (void)window;
    (void)parameters;
    (void)directory;
    (void)showCommand;  // the opener shows what it opens its own way
    if (!file || file[0] == '\0') return Result(ERROR_FILE_NOT_FOUND_CODE);
    if (operation && std::strcmp(operation, "open") != 0) return Result(SE_ERR_NOASSOC_CODE);

    if (portable::HostOpenLink(file)) return Result(STARTED);
    const portable::PortableLayer& layer = portable::Layer();
    std::string program = layer.shellOpener;
    std::string target = file;
    char* argv[] = {program.data(), target.data(), nullptr};
    pid_t child = 0;
    const int error = StartProcess(&child, program.c_str(), nullptr, argv);
    if (error != 0) {
        // A click that opens nothing would otherwise pass unseen: say what was not opened.
        std::fprintf(stderr, "Cinderwick: cannot open %s: %s could not be started (%s)%s\n", file,
                     program.c_str(), std::strerror(error),
                     error == ENOENT ? "; install xdg-utils to open links" : "");
        return Result(SE_ERR_NOASSOC_CODE);
    }
    if (layer.shellWaits) {
        int status = 0;
        waitpid(child, &status, 0);
    } else {
        // Some openers stay until the application they start ends; a small thread collects
        // the child whenever that is, so that no zombie is left behind.
        std::thread([child] {
            int status = 0;
            waitpid(child, &status, 0);
        }).detach();
    }
    return Result(STARTED);
}

namespace portable {

void SetShellOpener(const char* program, bool wait) {
    Layer().shellOpener = program ? program : "xdg-open";
    Layer().shellWaits = program ? wait : false;
}

}  // namespace portable

// ---- SHGetFolderPathA: the pictures folder from xdg-user-dir, else the home folder ----
namespace {

// HRESULT_FROM_WIN32 of the errors the folder query reports, and E_INVALIDARG.
constexpr HRESULT PATH_NOT_FOUND = static_cast<HRESULT>(0x80070003u);
constexpr HRESULT ACCESS_DENIED = static_cast<HRESULT>(0x80070005u);
constexpr HRESULT NAME_TOO_LONG = static_cast<HRESULT>(0x800700CEu);
constexpr HRESULT INVALID_ARGUMENT = static_cast<HRESULT>(0x80070057u);
constexpr size_t MAX_ANSWER = 4096;  // bytes kept of the tool's answer: a path and its newline

// What `xdg-user-dir PICTURES` prints, without its newline; empty when the tool cannot be
// started, fails, or answers anything but one absolute path. It reads the user's
// user-dirs.dirs under $XDG_CONFIG_HOME (or ~/.config) and answers $HOME when that names
// no pictures folder.
std::string AskUserDirs() {
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) return "";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, ends[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    char program[] = "xdg-user-dir";
    char which[] = "PICTURES";
    char* argv[] = {program, which, nullptr};
    pid_t child = 0;
    const bool started = StartProcess(&child, program, &actions, argv) == 0;
    posix_spawn_file_actions_destroy(&actions);
    close(ends[1]);
    std::string answer;
    while (started) {
        char buffer[512];
        const ssize_t got = read(ends[0], buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        if (answer.size() <= MAX_ANSWER) answer.append(buffer, static_cast<size_t>(got));
    }
    close(ends[0]);
    if (!started) return "";
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return "";
    if (!answer.empty() && answer.back() == '\n') answer.pop_back();
    if (answer.empty() || answer[0] != '/' || answer.size() > MAX_ANSWER ||
        answer.find('\n') != std::string::npos)
        return "";
    return answer;
}

std::string HomeFolder() {
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/') return home;
    passwd entry{};
    passwd* found = nullptr;
    char buffer[4096];
    if (getpwuid_r(getuid(), &entry, buffer, sizeof buffer, &found) == 0 && found &&
        found->pw_dir && found->pw_dir[0] == '/')
        return found->pw_dir;
    return "";
}

bool IsFolder(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Makes the folder and its missing parents: 0, or the errno of the step that failed.
int MakeFolders(const std::string& path) {
    for (size_t end = 1; end <= path.size(); ++end) {
        if (end != path.size() && path[end] != '/') continue;
        if (mkdir(path.substr(0, end).c_str(), 0777) != 0 && errno != EEXIST) return errno;
    }
    return IsFolder(path) ? 0 : ENOTDIR;
}

}  // namespace

HRESULT WINAPI SHGetFolderPathA(HWND window, int folder, HANDLE token, DWORD flags, LPSTR path) {
    (void)window;
    (void)token;
    (void)flags;  // the folder as it is now is the only one there is
    if (!path) return INVALID_ARGUMENT;
    path[0] = '\0';
    if ((folder & ~CSIDL_FLAG_CREATE) != CSIDL_MYPICTURES) return INVALID_ARGUMENT;
    std::string found = AskUserDirs();
    if (found.empty()) found = HomeFolder();
    if (found.empty()) return PATH_NOT_FOUND;
    while (found.size() > 1 && found.back() == '/') found.pop_back();
    if (found.size() >= static_cast<size_t>(MAX_PATH)) return NAME_TOO_LONG;
    if (!IsFolder(found)) {
        if ((folder & CSIDL_FLAG_CREATE) == 0) return PATH_NOT_FOUND;
        const int error = MakeFolders(found);
        if (error == EACCES || error == EPERM || error == EROFS) return ACCESS_DENIED;
        if (error != 0) return PATH_NOT_FOUND;
    }
    std::memcpy(path, found.c_str(), found.size() + 1);
    return S_OK;
}
// ---- end of SHGetFolderPathA ----

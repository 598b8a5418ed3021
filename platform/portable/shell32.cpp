// shell32.cpp -- ShellExecuteA over xdg-open, started with posix_spawnp
#include "platform/portable/api/shell32.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

#include "layer.h"
#include "platform/portable/api/test_hooks.h"

extern char** environ;

namespace {

constexpr intptr_t ERROR_FILE_NOT_FOUND_CODE = 2;
constexpr intptr_t SE_ERR_NOASSOC_CODE = 31;
constexpr intptr_t STARTED = 42;  // any value above 32 means success

HINSTANCE Result(intptr_t code) { return reinterpret_cast<HINSTANCE>(code); }

}  // namespace

HINSTANCE WINAPI ShellExecuteA(HWND window, LPCSTR operation, LPCSTR file, LPCSTR parameters, LPCSTR directory,
                               INT showCommand) {
    (void)window;
    (void)parameters;
    (void)directory;
    (void)showCommand;  // the opener shows what it opens its own way
    if (!file || file[0] == '\0') return Result(ERROR_FILE_NOT_FOUND_CODE);
    if (operation && std::strcmp(operation, "open") != 0) return Result(SE_ERR_NOASSOC_CODE);

    const portable::PortableLayer& layer = portable::Layer();
    std::string program = layer.shellOpener;
    std::string target = file;
    char* argv[] = {program.data(), target.data(), nullptr};
    pid_t child = 0;
    const int error = posix_spawnp(&child, program.c_str(), nullptr, nullptr, argv, environ);
    if (error != 0) {
        // A click that opens nothing would otherwise pass unseen: say what was not opened.
        std::fprintf(stderr, "Cinderwick: cannot open %s: %s could not be started (%s)%s\n", file, program.c_str(),
                     std::strerror(error), error == ENOENT ? "; install xdg-utils to open links" : "");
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

// portable_main.cpp -- main() of the portable build: hands over to the program's WinMain
#include <string>

#include "platform/portable/api/entry.h"
#include "platform/portable/main/program_module.h"

int main(int argc, char** argv) {
    // The instance handle names this executable: its resources are found through it.
    HINSTANCE module = portable::ProgramModule();
    portable::UseProcessModule(module);
    // A Windows program always has a display; here one may be missing, and that is found
    // before the program runs (the program's own start-up failures end with code 0).
    if (!portable::StartDisplay()) return 1;
    // Windows passes the command line without the program's name, arguments joined by spaces.
    std::string commandLine;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) commandLine += ' ';
        commandLine += argv[i];
    }
    constexpr int SHOW_NORMAL = 1;  // SW_SHOWNORMAL
    return WinMain(module, nullptr, commandLine.data(), SHOW_NORMAL);
}

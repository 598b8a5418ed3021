// main.cpp -- the program's entry: start-up, then the message loop until the quit message
#include "app/app.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int showCommand) {
    // The program reads no command line and opens its window in its own way.
    (void)previous;
    (void)commandLine;
    (void)showCommand;
    if (!StartProgram(instance)) return 0;
    return RunMainLoop();
}

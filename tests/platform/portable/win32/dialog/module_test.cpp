// module_test.cpp -- dialog templates and icons found in the module a call names, or the process's
#include <gtest/gtest.h>

#include "app/resource.h"
#include "platform/platform.h"
#include "platform/portable/api/entry.h"
#include "platform/portable/api/headless.h"
#include "platform/portable/main/program_module.h"
#include "platform/portable/win32/resource_data.h"

namespace {

constexpr int OTHER_DIALOG = 555;  // a number the program's script does not use

// A module of the test's own: the program's control dialog under another number, no icons.
const DialogTemplate* OtherDialogs(int id) {
    return id == OTHER_DIALOG ? FindDialogTemplate(IDD_CONTROLS) : nullptr;
}
const IconResource* NoIcons(int) { return nullptr; }
HINSTANCE__ otherModule{OtherDialogs, NoIcons};

INT_PTR CALLBACK QuietDialog(HWND, UINT, WPARAM, LPARAM) { return FALSE; }

struct ModuleCase {
    const char* what;
    HINSTANCE module;   // the one CreateDialogParamA is given
    HINSTANCE process;  // the process's module meanwhile
    int id;
    bool made;
};

TEST(DialogModule, TheTemplateComesFromTheModuleGivenElseTheProcesssOwn) {
    portable::UseHeadlessVideo();
    const ModuleCase cases[] = {
        {"the program's module, its template", portable::ProgramModule(), nullptr, IDD_CONTROLS,
         true},
        {"the program's module, a number it lacks", portable::ProgramModule(), nullptr,
         OTHER_DIALOG, false},
        {"another module, its own number", &otherModule, portable::ProgramModule(), OTHER_DIALOG,
         true},
        {"another module, the program's number", &otherModule, portable::ProgramModule(),
         IDD_CONTROLS, false},
        {"no module: the process's", nullptr, &otherModule, OTHER_DIALOG, true},
        {"no module and no process module", nullptr, nullptr, IDD_CONTROLS, false},
    };
    for (const ModuleCase& c : cases) {
        portable::UseProcessModule(c.process);
        HWND dialog = CreateDialogParamA(c.module, MAKEINTRESOURCEA(c.id), nullptr, QuietDialog, 0);
        EXPECT_EQ(dialog != nullptr, c.made) << c.what;
        if (dialog) DestroyWindow(dialog);
    }
    portable::UseProcessModule(portable::ProgramModule());  // as the test binary started
}

}  // namespace

// fuzz_particle_field.cpp -- the control dialog's Particles field, fuzzed through the dialog
#include <cstring>
#include <string>

#include "app/app.h"
#include "app/particle_field.h"
#include "app/resource.h"
#include "platform/platform.h"
#include "platform/portable/api/headless.h"
#include "platform/portable/main/program_module.h"
#include "sim/state/state.h"
#include "sim/state/window_handles.h"
#include "tests/fuzz/fuzz_targets.h"

namespace {

// The field's text is read back 63 bytes at most: more digits overflow 32 bits anyway.
constexpr size_t FIELD_READ = 63;

// The real dialog from its template, owned by a stand-in main window, made once.
HWND OpenDialog() {
    static HWND dialog = nullptr;
    if (dialog) return dialog;
    portable::UseHeadlessVideo();
    WNDCLASSEXA windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = DefWindowProcA;
    windowClass.lpszClassName = "CinderwickFuzzOwner";
    RegisterClassExA(&windowClass);
    mainWindow = CreateWindowExA(0, "CinderwickFuzzOwner", "owner", WS_POPUP, 0, 0, 64, 48, nullptr,
                                 nullptr, nullptr, nullptr);
    dialog = CreateDialogParamA(portable::ProgramModule(), MAKEINTRESOURCEA(IDD_CONTROLS),
                                mainWindow, ControlDialogProc, 0);
    controlDialog = dialog;
    FUZZ_CHECK(dialog != nullptr);
    return dialog;
}

// What the field means, worked out apart from the dialog: blanks, then digits up to the
// first other byte; no digit, or more than 32 bits, is 0; held at MAX_PARTICLES.
int32_t Meaning(const std::string& text) {
    const std::string read = text.substr(0, FIELD_READ);
    size_t i = read.find_first_not_of(' ');
    if (i == std::string::npos || read[i] < '0' || read[i] > '9') return 0;
    uint64_t value = 0;
    for (; i < read.size() && read[i] >= '0' && read[i] <= '9'; ++i) {
        value = value * 10 + static_cast<uint64_t>(read[i] - '0');
        if (value > 0xFFFFFFFFu) return 0;
    }
    return value >= static_cast<uint64_t>(MAX_PARTICLES) ? MAX_PARTICLES
                                                         : static_cast<int32_t>(value);
}

}  // namespace

int FuzzParticleField(const uint8_t* data, size_t size) {
    const HWND dialog = OpenDialog();
    const char* bytes = reinterpret_cast<const char*>(data);
    const std::string text(bytes, strnlen(bytes, size));
    particleCount = -1;
    // Setting the text notifies the dialog procedure as typing does; it writes the count.
    SetDlgItemTextA(dialog, IDC_PARTICLES, text.c_str());
    MSG msg{};
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
        if (!IsDialogMessageA(dialog, &msg)) DispatchMessageA(&msg);
    FUZZ_CHECK(particleCount >= 0 && particleCount <= MAX_PARTICLES);
    FUZZ_CHECK(particleCount == ReadParticleField(dialog));
    FUZZ_CHECK(particleCount == Meaning(text));
    return 0;
}

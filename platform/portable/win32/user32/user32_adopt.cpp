// user32_adopt.cpp -- a window record over a display window of another program's
#include "platform/portable/api/foreign_window.h"
#include "platform/portable/api/user32.h"
#include "platform/portable/win32/layer.h"

namespace portable {

HWND AdoptForeignWindow(unsigned long id, const char* className, HINSTANCE instance) {
    // CreateWindowExA makes the record as for any window; the host takes the display's
    // window instead of making one, and gives the record its size.
    PortableLayer& layer = Layer();
    layer.adopting = true;
    layer.adoptedId = id;
    HWND window = CreateWindowExA(0, className, "", WS_POPUP | WS_VISIBLE, 0, 0, 0, 0, nullptr,
                                  nullptr, instance, nullptr);
    layer.adopting = false;
    return window;
}

}  // namespace portable

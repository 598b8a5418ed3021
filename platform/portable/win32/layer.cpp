// layer.cpp -- the portable layer's one state record and the helpers of window records and pixels its files share
#include "platform/portable/win32/layer.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace portable {

PortableLayer& Layer() {
    // Made on first use (thread-safe, and before any file's state could be wanted) and never
    // destroyed: static destructors of the program's objects may still call the layer.
    static PortableLayer* layer = new PortableLayer;
    return *layer;
}

std::shared_ptr<MessageQueue> ThreadQueue() {
    thread_local std::shared_ptr<MessageQueue> queue = std::make_shared<MessageQueue>();
    return queue;
}

HWND LiveWindow(HWND window) {
    if (!window) return nullptr;
    const std::vector<HWND>& windows = Layer().windows;
    return std::find(windows.begin(), windows.end(), window) != windows.end() ? window : nullptr;
}

LRESULT CallProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (!LiveWindow(window) || !window->procedure) return 0;
    PortableLayer& layer = Layer();
    ++layer.dispatchDepth;
    const LRESULT result = window->procedure(window, message, wParam, lParam);
    --layer.dispatchDepth;
    return result;
}

void FreeDestroyedWindows() {
    PortableLayer& layer = Layer();
    if (layer.dispatchDepth > 0) return;
    std::vector<HWND> dead;
    dead.swap(layer.graveyard);
    for (HWND window : dead) delete window;
}

uint8_t* AllocatePixels(size_t bytes) {
    PortableLayer& layer = Layer();
    if (layer.failingPixelAllocations > 0) {
        --layer.failingPixelAllocations;
        return nullptr;
    }
    const size_t rounded = (std::max<size_t>(bytes, 1) + 63) & ~static_cast<size_t>(63);
    void* pixels = std::aligned_alloc(64, rounded);
    if (pixels) std::memset(pixels, 0, rounded);
    return static_cast<uint8_t*>(pixels);
}

void FreePixels(uint8_t* pixels) { std::free(pixels); }

}  // namespace portable

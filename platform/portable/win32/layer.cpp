// layer.cpp -- the portable layer's one state record
#include "platform/portable/win32/layer.h"

namespace portable {

PortableLayer& Layer() {
    // Made on first use (thread-safe, and before any file's state could be wanted) and never
    // destroyed: static destructors of the program's objects may still call the layer.
    static PortableLayer* layer = new PortableLayer;
    return *layer;
}

}  // namespace portable

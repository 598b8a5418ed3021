// sdl_host.cpp -- the desktop host's own record, in a file of its own
//
// Every file of the host reaches its record through SdlHost(). Kept apart from the host's
// calls so that a program with a host of its own (the tests' null host), which the linker may
// still hand an X11 file of this host for a library helper it holds, gets no second StartVideo
// along with the record.
#include "platform/portable/host/sdl_host.h"

namespace portable {

SdlHostState& SdlHost() {
    static SdlHostState* host = new SdlHostState;  // never destroyed, like the layer
    return *host;
}

}  // namespace portable

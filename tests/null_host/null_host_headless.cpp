// null_host_headless.cpp -- the null host's headless switch, for the renderer built for node
//
// The null host has no screen either way; the flag is kept as the desktop host keeps it. A
// file of its own, so that the null host's tests, which link the desktop host too, do not
// meet two definitions.
#include "platform/portable/api/headless.h"
#include "platform/portable/win32/layer.h"

namespace portable {

void UseHeadlessVideo() { Layer().headless = true; }

}  // namespace portable

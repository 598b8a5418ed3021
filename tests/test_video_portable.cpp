// test_video_portable.cpp -- portable test binaries on a video driver that shows nothing
#include "platform/portable/api/entry.h"
#include "platform/portable/api/test_hooks.h"
#include "platform/portable/main/program_module.h"

namespace {

// Before main(): the first window of any test may come from a static object's constructor.
const bool invisibleVideoAllowed = (portable::AllowInvisibleVideo(), true);
// A test binary is started from a module holding the program's resources, as the program is.
const bool moduleUsed = (portable::UseProcessModule(portable::ProgramModule()), true);

}  // namespace

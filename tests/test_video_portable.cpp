// test_video_portable.cpp -- lets every portable test binary run on a video driver that shows nothing
#include "platform/portable/api/test_hooks.h"

namespace {

// Before main(): the first window of any test may come from a static object's constructor.
const bool invisibleVideoAllowed = (portable::AllowInvisibleVideo(), true);

}  // namespace

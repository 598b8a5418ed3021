// debug_output.h -- what the portable layer writes of the debugger output on standard error
#pragma once

namespace portable {

// From now on OutputDebugStringA drops the frame step's statistics lines (each comes in one
// call, starting "Average burn in ") and writes everything else on standard error as before.
// For a program left running for hours whose standard error a daemon keeps in a log.
void DropFrameStatistics();

}  // namespace portable

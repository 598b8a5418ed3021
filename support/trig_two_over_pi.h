// trig_two_over_pi.h -- an integer times a window of 2/pi's bits, the step both reductions share
#pragma once

#include <cstdint>

#include "support/trig_wide_tables.h"

namespace trig_wide_tables {

// product = m times the WINDOW words of 2/pi from word j0 on, least significant limb first:
// the integer m (53 bits) by the window taken as one number, WINDOW + 2 limbs. Both
// reductions by 2/pi, the fast path's and the slow path's, read their quadrant and fraction
// from it.
template <int WINDOW>
inline void TimesTwoOverPi(uint64_t m, int j0, uint32_t (&product)[WINDOW + 2]) {
    uint32_t window[WINDOW];
    for (int w = 0; w < WINDOW; ++w) window[WINDOW - 1 - w] = TWO_OVER_PI_BITS[j0 + w];
    for (uint32_t& limb : product) limb = 0;
    const uint32_t mLimbs[2] = {uint32_t(m), uint32_t(m >> 32)};
    for (int a = 0; a < 2; ++a) {
        uint64_t carry = 0;
        for (int b = 0; b < WINDOW; ++b) {
            const uint64_t t = uint64_t(mLimbs[a]) * window[b] + product[a + b] + carry;
            product[a + b] = uint32_t(t);
            carry = t >> 32;
        }
        product[a + WINDOW] = uint32_t(carry);
    }
}

}  // namespace trig_wide_tables

// noise_field.cpp -- seeding and sampling of the lattice value noise
#include "support/noise_field.h"

#include <cmath>

namespace {

// One step of the noise's own generator, wrapping modulo 2^32.
uint32_t NextState(uint32_t s) { return s * 1103515245u + 12345u; }

// Cell of one axis and its neighbour, with the smooth-step weight of the fraction.
struct AxisCell {
    int64_t cell;      // lower corner, reduced into the period when one is given
    int64_t neighbor;  // upper corner, wrapped to 0 at the period
    double weight;     // smooth step of the fraction: 0 at the lower corner, 1 at the upper
};

// The caller has checked that |v| < 2^31, so the truncation and the cell fit 32 bits.
AxisCell Cell(double v, int64_t period) {
    int64_t cell = static_cast<int64_t>(v);
    if (v < 0) cell -= 1;  // a negative whole number lands one cell lower with fraction 1
    const double f = v - static_cast<double>(cell);
    AxisCell out{cell, cell + 1, f * f * (3 - 2 * f)};
    if (period > 0) {
        if (cell >= 0) {
            out.cell = cell % period;
        } else {
            out.cell = period + ((cell + 1) % period) - 1;
        }
        out.neighbor = out.cell + 1;
        if (out.neighbor >= period) out.neighbor -= period;
    }
    return out;
}

// Inside the range where the cell number fits a signed 32-bit integer; false for NaN.
bool InCellRange(double v) { return v > -2147483648.0 && v < 2147483648.0; }

}  // namespace

void NoiseField::Seed(int32_t seed) {
    uint32_t s = static_cast<uint32_t>(seed);
    for (int i = 0; i < 256; ++i) {
        s = NextState(s);
        latticeHash[i] = static_cast<uint8_t>((s >> 16) & 255);
    }
    for (int i = 0; i < 256; ++i) {
        s = NextState(s);
        const uint32_t v = (s & 0x7FFF0000u) >> 16;
        latticeValue[i] = v * 3.051850947599719e-05;
        s = NextState(s);
    }
}

double NoiseField::Sample(double x, double y, int32_t lastOctave, int32_t periodX,
                          int32_t periodY) const {
    if (lastOctave < 0 || lastOctave > 6) return 0.5;
    // Only the low eight bits of a cell number matter to the hash, so the sums are done
    // unsigned, where they wrap instead of overflowing.
    auto hash = [this](int64_t a, int64_t b) {
        const uint32_t inner = latticeHash[static_cast<uint32_t>(b) & 255];
        return latticeHash[(static_cast<uint32_t>(a) + inner) & 255];
    };
    int64_t px = periodX > 0 ? periodX : 0;
    int64_t py = periodY > 0 ? periodY : 0;
    double sum = 0;
    for (int32_t k = 0; k <= lastOctave; ++k) {
        if (!InCellRange(x) || !InCellRange(y)) return 0.5;
        const AxisCell cx = Cell(x, px);
        const AxisCell cy = Cell(y, py);
        px *= 2;
        py *= 2;
        const double c00 = latticeValue[hash(cx.cell, cy.cell)];
        const double c10 = latticeValue[hash(cx.neighbor, cy.cell)];
        const double c01 = latticeValue[hash(cx.cell, cy.neighbor)];
        const double c11 = latticeValue[hash(cx.neighbor, cy.neighbor)];
        const double row0 = c00 * (1 - cx.weight) + c10 * cx.weight;
        const double row1 = c01 * (1 - cx.weight) + c11 * cx.weight;
        const double n = row0 * (1 - cy.weight) + row1 * cy.weight;
        sum = sum + n * OCTAVE_AMPLITUDE[k];
        x = (x + 7) * 2;
        y = (y + 7) * 2;
    }
    return sum * OCTAVE_NORMALIZER[lastOctave];
}

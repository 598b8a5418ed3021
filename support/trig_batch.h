// trig_batch.h -- Atan2, Sin and Cos of whole arrays, eight at a time where the CPU allows
//
// The steering of a frame's particles needs two arctangents and a sine and cosine of each
// particle. These give exactly the bits of Atan2, Sin and Cos (trig.h) for every argument,
// NaN and infinity included; with AVX-512 they run the same operations on eight lanes and
// hand only the rare arguments the vector form does not cover to the scalar functions.
#pragma once

#include <cstdint>

// out[i] = Atan2(y[i], x[i]) for i < count. The arrays may not overlap out.
void Atan2Batch(const double* y, const double* x, double* out, int32_t count);

// sine[i] = Sin(angle[i]) and cosine[i] = Cos(angle[i]) for i < count.
void SinCosBatch(const double* angle, double* sine, double* cosine, int32_t count);

// Which instructions the batches use: the fastest this CPU runs, or one scalar call per
// element. For tests that hold the two to each other and for benchmarks.
enum class TrigBatchPath { Best, Scalar };
void SelectTrigBatchPath(TrigBatchPath path);

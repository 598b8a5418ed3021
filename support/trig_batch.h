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

// Which instructions the batches use: one scalar call per element, or eight lanes of
// AVX-512 F where the CPU runs them and the cap (platform/cpu_cap.h) is avx512 or lifted.
// Chosen on first use and again after the cap changes; tests that hold the paths to each
// other and benchmarks select one.
enum class TrigBatchPath { Best, Scalar, Avx512 };

// True when this CPU can run the path and the cap admits it; Best and Scalar always are.
bool TrigBatchPathSupported(TrigBatchPath path);

// Makes the batches use the path from now on (Best: the fastest supported one), until the
// cap changes. Returns 1, or 0 and changes nothing when the path is not supported.
int32_t SelectTrigBatchPath(TrigBatchPath path);

// The path the batches use now; never Best.
TrigBatchPath CurrentTrigBatchPath();

// "best", "scalar" or "avx512".
const char* TrigBatchPathName(TrigBatchPath path);

// bench_registry.h -- how a stage joins the benchmark binary, and the ratios it reports
//
// A stage file registers its benchmarks from a static initialiser with AddStage and names
// the ratios it cares about with AddRatio; main runs them all and prints the ratio table.
#pragma once

#include <benchmark/benchmark.h>

#include <functional>
#include <string>

// Registers one timed benchmark under `name` with the binary's common settings. A stage
// that runs on several threads is timed by the wall clock (`wallClock`), not by the CPU
// time of the calling thread.
void AddStage(const std::string& name, std::function<void(benchmark::State&)> body,
              bool wallClock = false);

// One line of the ratio table: median time of `numerator` over median time of `denominator`;
// `limit` > 0 is the largest ratio that passes ("at most"), `limit` < 0 the smallest that
// passes as -limit ("at least"), 0 none.
void AddRatio(const std::string& label, const std::string& numerator,
              const std::string& denominator, double limit);

// "640x480"
std::string SizeLabel(int32_t width, int32_t height);

// Threads that share the particle steering in the "frame/threads" benchmarks (the others
// run on the one pinned core); started by main before it pins itself.
constexpr int32_t FRAME_THREADS = 4;

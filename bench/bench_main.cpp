// bench_main.cpp -- runs every stage pinned to one core and prints the ratio table
//
// Defaults: 5 repetitions (2 at the sizes the ratio table does not read) in random
// interleaved order, medians reported. Extra flag:
// --ratios_out=FILE writes the ratio table as JSON; --cpu=LEVEL (or CINDER_CPU) caps the
// kernels the stages choose, as in the tests (platform/cpu_cap.h). Every Google Benchmark flag
// works too;
// --benchmark_out=FILE --benchmark_out_format=json keeps every run.
#include <sched.h>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "bench/bench_registry.h"
#include "platform/cpu_cap.h"
#include "sim/stages/round_pool.h"

namespace {

struct Ratio {
    std::string label, numerator, denominator;
    double limit;
};

// Filled by the stage files' static initialisers, hence function-local.
std::vector<Ratio>& Ratios() {
    static std::vector<Ratio> ratios;
    return ratios;
}

bool EndsWith(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// Names of the stages timed by the wall clock; filled by AddStage.
std::set<std::string>& WallClockStages() {
    static std::set<std::string> names;
    return names;
}

// Console output as usual, and the median time of every benchmark kept by name: CPU time,
// or the wall clock's for the stages that run on several threads.
class MedianReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& reports) override {
        ConsoleReporter::ReportRuns(reports);
        for (const Run& run : reports) {
            const std::string& name = run.run_name.function_name;
            const double time = WallClockStages().count(name) ? run.GetAdjustedRealTime()
                                                              : run.GetAdjustedCPUTime();
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median") {
                medians[name] = time;
            } else if (run.repetitions <= 1 && run.run_type == Run::RT_Iteration) {
                medians[name] = time;
            }
        }
    }
    std::map<std::string, double> medians;
};

// Pins the process to the core it runs on now (or CINDER_BENCH_CPU), so that the stages and
// their yardsticks see the same caches and clock.
int PinToOneCore() {
    int cpu = sched_getcpu();
    if (const char* chosen = std::getenv("CINDER_BENCH_CPU")) cpu = std::atoi(chosen);
    if (cpu < 0) return -1;
    cpu_set_t set;
    CPU_ZERO(&set);
    CPU_SET(cpu, &set);
    if (sched_setaffinity(0, sizeof set, &set) != 0) return -1;
    return cpu;
}

bool HasFlag(const std::vector<std::string>& args, const char* prefix) {
    for (const std::string& a : args) {
        if (a.rfind(prefix, 0) == 0) return true;
    }
    return false;
}

void PrintAndWriteRatios(const std::map<std::string, double>& medians, const char* jsonPath) {
    std::printf("\n%-50s %10s %10s %8s\n", "ratio (median time)", "value", "target", "");
    std::string json = "{\n  \"ratios\": [\n";
    bool first = true;
    for (const Ratio& r : Ratios()) {
        const auto num = medians.find(r.numerator), den = medians.find(r.denominator);
        if (num == medians.end() || den == medians.end() || den->second <= 0) continue;
        const double value = num->second / den->second;
        char target[32] = "", verdict[16] = "";
        if (r.limit > 0) {
            std::snprintf(target, sizeof target, "<= %.2f", r.limit);
            std::snprintf(verdict, sizeof verdict, "%s", value <= r.limit ? "ok" : "MISSED");
        } else if (r.limit < 0) {
            std::snprintf(target, sizeof target, ">= %.1f", -r.limit);
            std::snprintf(verdict, sizeof verdict, "%s", value >= -r.limit ? "ok" : "MISSED");
        }
        std::printf("%-50s %10.3f %10s %8s\n", r.label.c_str(), value, target, verdict);
        char line[512];
        std::snprintf(line, sizeof line,
                      "%s    {\"label\": \"%s\", \"numerator\": \"%s\", \"denominator\": \"%s\", "
                      "\"value\": %.4f, \"limit\": %.2f, \"met\": %s}",
                      first ? "" : ",\n", r.label.c_str(), r.numerator.c_str(),
                      r.denominator.c_str(), value, r.limit,
                      r.limit == 0                                           ? "null"
                      : (r.limit > 0 ? value <= r.limit : value >= -r.limit) ? "true"
                                                                             : "false");
        json += line;
        first = false;
    }
    json += "\n  ]\n}\n";
    if (jsonPath != nullptr) {
        if (FILE* f = std::fopen(jsonPath, "w")) {
            std::fputs(json.c_str(), f);
            std::fclose(f);
        } else {
            std::fprintf(stderr, "cinderwick_bench: cannot write %s\n", jsonPath);
        }
    }
}

}  // namespace

void AddStage(const std::string& name, std::function<void(benchmark::State&)> body,
              bool wallClock) {
    benchmark::internal::Benchmark* b =
        benchmark::RegisterBenchmark(name.c_str(), [body](benchmark::State& s) { body(s); });
    b->Unit(benchmark::kMicrosecond);
    // The sizes the ratio table reads get the full count of repetitions; the others fewer,
    // which keeps the whole run to a few minutes.
    if (!EndsWith(name, "/640x480") && !EndsWith(name, "/1600x1200")) b->Repetitions(2);
    if (wallClock) {
        b->UseRealTime();
        WallClockStages().insert(name);
    }
}

void AddRatio(const std::string& label, const std::string& numerator,
              const std::string& denominator, double limit) {
    Ratios().push_back({label, numerator, denominator, limit});
}

std::string SizeLabel(int32_t width, int32_t height) {
    return std::to_string(width) + "x" + std::to_string(height);
}

int main(int argc, char** argv) {
    if (!ApplyCpuCapOption("cinderwick_bench", &argc, argv)) return 2;
    std::vector<std::string> args(argv, argv + argc);
    std::string ratiosOut;
    for (auto it = args.begin(); it != args.end();) {
        if (it->rfind("--ratios_out=", 0) == 0) {
            ratiosOut = it->substr(std::strlen("--ratios_out="));
            it = args.erase(it);
        } else {
            ++it;
        }
    }
    if (!HasFlag(args, "--benchmark_repetitions")) args.push_back("--benchmark_repetitions=5");
    if (!HasFlag(args, "--benchmark_enable_random_interleaving"))
        args.push_back("--benchmark_enable_random_interleaving=true");
    if (!HasFlag(args, "--benchmark_display_aggregates_only"))
        args.push_back("--benchmark_display_aggregates_only=true");
    if (!HasFlag(args, "--benchmark_min_time")) args.push_back("--benchmark_min_time=0.1");

    // The round pool's workers start before the pinning so that they keep every core; they
    // sleep unless a benchmark asks for more than one thread (the whole-frame ones).
    SetRoundThreads(FRAME_THREADS);
    SetRoundThreads(1);
    const int cpu = PinToOneCore();
    if (cpu < 0) {
        std::fprintf(stderr,
                     "cinderwick_bench: could not pin to one core; times will be noisier\n");
    } else {
        std::printf("pinned to cpu %d\n", cpu);
    }

    std::vector<char*> cargs;
    for (std::string& a : args) cargs.push_back(a.data());
    int cargc = static_cast<int>(cargs.size());
    benchmark::Initialize(&cargc, cargs.data());
    if (benchmark::ReportUnrecognizedArguments(cargc, cargs.data())) return 1;

    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    PrintAndWriteRatios(reporter.medians, ratiosOut.empty() ? nullptr : ratiosOut.c_str());
    return 0;
}

// trig_probe.cpp -- carries MPFR's verdict on Sin, Cos and Atan2 to a build without MPFR
//
//   trig_probe --expect FILE   (native, with MPFR) writes each sample set's arguments and
//                              the correctly rounded results
//   trig_probe --check FILE    (any build) recomputes them with Sin, Cos and Atan2 and with
//                              the batches; any differing bit fails
//
// Debian has no MPFR for mingw, so the Windows build is held to MPFR this way under Wine.
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "support/trig.h"
#include "support/trig_batch.h"
#include "tests/trig/trig_sets.h"
#ifdef CINDER_TRIG_PROBE_MPFR
#include "tests/trig/mpfr_reference.h"
#endif

namespace {

using trig_sets::Argument;
using trig_sets::Function;

// Each set: its index (uint32), its count (uint32), then count records of y, x and the
// expected result as raw doubles.
struct Record {
    double y, x, expected;
};

uint64_t Bits(double v) {
    uint64_t b;
    std::memcpy(&b, &v, sizeof b);
    return b;
}

bool Same(double a, double b) { return std::isnan(a) ? std::isnan(b) : Bits(a) == Bits(b); }

#ifdef CINDER_TRIG_PROBE_MPFR
int Expect(const char* path) {
    FILE* file = std::fopen(path, "wb");
    if (!file) {
        std::fprintf(stderr, "trig_probe: cannot write %s\n", path);
        return 1;
    }
    const auto& sets = trig_sets::Sets();
    for (uint32_t s = 0; s < sets.size(); ++s) {
        const std::vector<Argument> args = trig_sets::Draw(sets[s], sets[s].sample);
        std::vector<Record> records;
        for (const Argument& a : args)
            records.push_back({a.y, a.x, mpfr_reference::Rounded(sets[s].function, a)});
        const uint32_t count = uint32_t(records.size());
        std::fwrite(&s, sizeof s, 1, file);
        std::fwrite(&count, sizeof count, 1, file);
        std::fwrite(records.data(), sizeof(Record), count, file);
    }
    mpfr_free_cache();
    if (std::fclose(file) != 0) {
        std::fprintf(stderr, "trig_probe: cannot finish %s\n", path);
        return 1;
    }
    return 0;
}
#endif

int Check(const char* path) {
    FILE* file = std::fopen(path, "rb");
    if (!file) {
        std::fprintf(stderr, "trig_probe: cannot read %s\n", path);
        return 1;
    }
    const auto& sets = trig_sets::Sets();
    int status = 0;
    uint64_t total = 0;
    for (uint32_t s = 0; s < sets.size(); ++s) {
        uint32_t index = 0, count = 0;
        if (std::fread(&index, sizeof index, 1, file) != 1 ||
            std::fread(&count, sizeof count, 1, file) != 1 || index != s || count > 100000000u) {
            std::fprintf(stderr, "trig_probe: %s is truncated or from another version\n", path);
            std::fclose(file);
            return 1;
        }
        std::vector<Record> records(count);
        if (std::fread(records.data(), sizeof(Record), count, file) != count) {
            std::fprintf(stderr, "trig_probe: %s is truncated\n", path);
            std::fclose(file);
            return 1;
        }
        const Function f = sets[s].function;
        std::vector<double> y(count), x(count), first(count), second(count);
        for (uint32_t i = 0; i < count; ++i) y[i] = records[i].y, x[i] = records[i].x;
        if (f == Function::Atan2) Atan2Batch(y.data(), x.data(), first.data(), int32_t(count));
        else
            SinCosBatch(x.data(), f == Function::Sin ? first.data() : second.data(),
                        f == Function::Sin ? second.data() : first.data(), int32_t(count));
        uint32_t wrong = 0;
        for (uint32_t i = 0; i < count; ++i) {
            const Record& r = records[i];
            const double ours = f == Function::Sin   ? Sin(r.x)
                                : f == Function::Cos ? Cos(r.x)
                                                     : Atan2(r.y, r.x);
            if (!Same(ours, r.expected) || !Same(first[i], r.expected)) {
                if (wrong < 5)
                    std::printf("  %s(%a, %a): %a (batch %a), MPFR %a\n",
                                trig_sets::FunctionName(f), r.y, r.x, ours, first[i], r.expected);
                ++wrong;
            }
        }
        std::printf("%-5s %-30s %8u arguments, %u differ from MPFR\n", trig_sets::FunctionName(f),
                    sets[s].name, count, wrong);
        total += count;
        if (wrong != 0) status = 1;
    }
    std::fclose(file);
    std::printf("%" PRIu64 " arguments checked against MPFR, batches on the %s path\n", total,
                TrigBatchPathName(CurrentTrigBatchPath()));
    return status;
}

}  // namespace

int main(int argc, char** argv) {
#ifdef CINDER_TRIG_PROBE_MPFR
    if (argc == 3 && std::strcmp(argv[1], "--expect") == 0) return Expect(argv[2]);
#endif
    if (argc == 3 && std::strcmp(argv[1], "--check") == 0) return Check(argv[2]);
    std::fprintf(stderr,
                 "usage: trig_probe --expect FILE (native builds with MPFR) | --check FILE\n");
    return 2;
}

// libm_probe.cpp -- evaluates the C library's atan2, sin, cos and sqrt on the inputs the
// steering and the events feed them, to compare one C library's last bits with another's
//
//   libm_probe --dump FILE      writes every result to FILE (run on one platform)
//   libm_probe --compare FILE   recomputes and counts the results that differ from FILE
//
// sqrt must be correctly rounded everywhere, so a differing sqrt fails the comparison;
// the others are only counted, since their last bit is each library's own choice.
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "tests/trig_inputs.h"

namespace {

constexpr int SAMPLES = 1 << 20;

// An input sequence that is the same on every platform.
Inputs mix{0x2545F4914F6CDD1DULL};
double Uniform(double lo, double hi) { return mix.Uniform(lo, hi); }

struct ProbeSet {
    const char* name;
    std::vector<double> results;
};

// Distance in representable doubles between two results of the same sign.
uint64_t UlpDistance(double a, double b) {
    int64_t ia, ib;
    std::memcpy(&ia, &a, 8);
    std::memcpy(&ib, &b, 8);
    if (ia < 0) ia = INT64_MIN - ia;
    if (ib < 0) ib = INT64_MIN - ib;
    return ia > ib ? uint64_t(ia - ib) : uint64_t(ib - ia);
}

std::vector<ProbeSet> Evaluate() {
    std::vector<ProbeSet> sets;
    auto add = [&](const char* name) -> std::vector<double>& {
        sets.push_back({name, {}});
        return sets.back().results;
    };
    {
        auto& r = add("atan2 of a velocity, components in [-16, 16)");
        for (int i = 0; i < SAMPLES; ++i) {
            double vy = Uniform(-16, 16), vx = Uniform(-16, 16);
            r.push_back(std::atan2(vy, vx));
        }
    }
    {
        auto& r = add("atan2 of a bearing, components in [-1600, 1600)");
        for (int i = 0; i < SAMPLES; ++i) {
            double dy = Uniform(-1600, 1600), dx = Uniform(-1600, 1600);
            r.push_back(std::atan2(dy, dx));
        }
    }
    {
        auto& r = add("sin of a heading in [-3.3, 3.3)");
        for (int i = 0; i < SAMPLES; ++i) r.push_back(std::sin(Uniform(-3.3, 3.3)));
    }
    {
        auto& r = add("cos of a heading in [-3.3, 3.3)");
        for (int i = 0; i < SAMPLES; ++i) r.push_back(std::cos(Uniform(-3.3, 3.3)));
    }
    {
        // Every direction an explosion or a comet can take: one per RandomSpread value.
        auto& r = add("sin and cos of all 10000 event directions");
        for (int s = -5000; s < 5000; ++s) {
            double angle = s * 3.14159 * 0.0002;
            r.push_back(std::sin(angle));
            r.push_back(std::cos(angle));
        }
    }
    {
        auto& r = add("sqrt of a squared speed in [0, 512)");
        for (int i = 0; i < SAMPLES; ++i) r.push_back(std::sqrt(Uniform(0, 512)));
    }
    return sets;
}

int Dump(const char* path) {
    FILE* file = std::fopen(path, "wb");
    if (!file) {
        std::fprintf(stderr, "libm_probe: cannot write %s\n", path);
        return 1;
    }
    for (const ProbeSet& set : Evaluate()) {
        uint32_t count = uint32_t(set.results.size());
        std::fwrite(&count, sizeof count, 1, file);
        std::fwrite(set.results.data(), sizeof(double), count, file);
    }
    if (std::fclose(file) != 0) {
        std::fprintf(stderr, "libm_probe: cannot finish %s\n", path);
        return 1;
    }
    return 0;
}

int Compare(const char* path) {
    FILE* file = std::fopen(path, "rb");
    if (!file) {
        std::fprintf(stderr, "libm_probe: cannot read %s\n", path);
        return 1;
    }
    int status = 0;
    for (const ProbeSet& set : Evaluate()) {
        uint32_t count = 0;
        std::vector<double> other(set.results.size());
        if (std::fread(&count, sizeof count, 1, file) != 1 || count != set.results.size() ||
            std::fread(other.data(), sizeof(double), count, file) != count) {
            std::fprintf(stderr, "libm_probe: %s is truncated or from another version\n", path);
            std::fclose(file);
            return 1;
        }
        uint32_t differing = 0;
        uint64_t worst = 0;
        for (uint32_t i = 0; i < count; ++i) {
            if (std::memcmp(&other[i], &set.results[i], sizeof(double)) != 0) {
                ++differing;
                uint64_t ulps = UlpDistance(other[i], set.results[i]);
                if (ulps > worst) worst = ulps;
            }
        }
        std::printf("%-50s %8u of %8u differ (%.4f%%), at most %" PRIu64 " ulp\n", set.name,
                    differing, count, 100.0 * differing / count, worst);
        if (differing != 0 && std::strncmp(set.name, "sqrt", 4) == 0) status = 1;
    }
    std::fclose(file);
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--dump") == 0) return Dump(argv[2]);
    if (argc == 3 && std::strcmp(argv[1], "--compare") == 0) return Compare(argv[2]);
    std::fprintf(stderr, "usage: libm_probe --dump FILE | --compare FILE\n");
    return 2;
}

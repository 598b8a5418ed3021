// trig_tables_test.cpp -- the sine and cosine table the kernels read, entry by entry, against
// the same quantities computed with MPFR: the stored values and the compile-time negations
// and halves alike
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>

#include "support/trig_sincos_table.h"
#include "tools/trig_tables/trig_table_values.h"

namespace {

using trig_table_values::SinCosRow;

// The ten columns of an entry, in the kernels' order, as MPFR gives them.
struct Column {
    const char* name;
    double (*fromMpfr)(const SinCosRow&);
};

const Column COLUMNS[10] = {
    {"Sa", [](const SinCosRow& r) { return r.sin.hi; }},
    {"Sa low", [](const SinCosRow& r) { return r.sin.lo; }},
    {"Ca", [](const SinCosRow& r) { return r.cos.hi; }},
    {"Ca low", [](const SinCosRow& r) { return r.cos.lo; }},
    {"-Sa", [](const SinCosRow& r) { return r.negSin.hi; }},
    {"-Sa low", [](const SinCosRow& r) { return r.negSin.lo; }},
    {"Ca head", [](const SinCosRow& r) { return r.cosHalves.hi; }},
    {"Ca tail", [](const SinCosRow& r) { return r.cosHalves.lo; }},
    {"-Sa head", [](const SinCosRow& r) { return r.negSinHalves.hi; }},
    {"-Sa tail", [](const SinCosRow& r) { return r.negSinHalves.lo; }},
};

// Bit for bit, so that the sign of a zero counts too.
TEST(TrigTables, EverySinCosEntryIsItsMpfrValue) {
    int mismatches = 0;
    for (int j = 0; j < trig_tables::SINCOS_ENTRIES; ++j) {
        const SinCosRow row = trig_table_values::ComputeSinCosRow(j);
        for (int k = 0; k < 10; ++k) {
            const double kernel = trig_tables::SINCOS_TABLE[j][k], mpfr = COLUMNS[k].fromMpfr(row);
            if (std::bit_cast<uint64_t>(kernel) == std::bit_cast<uint64_t>(mpfr)) continue;
            if (++mismatches <= 10) {
                ADD_FAILURE() << "entry " << j << ", " << COLUMNS[k].name << ": table "
                              << std::hexfloat << kernel << ", MPFR " << mpfr;
            }
        }
    }
    EXPECT_EQ(mismatches, 0);
}

}  // namespace

// make_trig_tables.cpp -- writes support/trig_tables.h and support/trig_wide_tables.h from MPFR
//
// Usage: make_trig_tables DIR            write DIR/trig_tables.h and DIR/trig_wide_tables.h
//        make_trig_tables --check DIR    compare them with what would be written; exit 1 at
//                                        the first line that differs
#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/whole_file.h"
#include "tools/trig_tables/trig_table_values.h"

namespace {

using namespace trig_table_values;

// The sizes the headers declare: the slow path's fixed point, the words of 2/pi it reduces
// with, and the rows of the two arctangent tables.
constexpr int WIDE_LIMBS = 13;
constexpr int WIDE_FRACTION_BITS = 384;
constexpr int TWO_OVER_PI_WORDS = 52;
constexpr int ATAN_WIDE_ROWS = 17;
constexpr int ATAN_ROWS = 257;

std::string Format(const char* format, ...) {
    va_list args;
    va_start(args, format);
    char text[128];
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    return text;
}

// A double as a hexadecimal literal with all 13 digits (zero as 0x0.0p+0, keeping its sign).
std::string Hex(double v) {
    if (v == 0.0) return std::signbit(v) ? "-0x0.0p+0" : "0x0.0p+0";
    return Format("%.13a", v);
}

// The shortest hexadecimal literal, for the parts whose low bits are zero by design.
std::string ShortHex(double v) { return Format("%a", v); }

std::string Word(uint32_t w) { return Format("0x%08X", w); }

std::string Join(const std::vector<std::string>& items) {
    std::string out;
    for (const std::string& item : items) {
        if (!out.empty()) out += ", ";
        out += item;
    }
    return out;
}

std::string Braced(const std::vector<std::string>& items) {
    std::string out = "{";
    out += Join(items);
    out += '}';
    return out;
}

std::vector<std::string> Words(const std::vector<uint32_t>& words) {
    std::vector<std::string> out;
    for (uint32_t w : words) out.push_back(Word(w));
    return out;
}

// How every header says where it comes from, under its first lines.
constexpr const char* MAKER_NOTE = R"(//
// Made by tools/make_trig_tables from MPFR at 2000 bits: `make trig-tables` writes this file
// again, and the test trig_tables_generated fails when it is not that output byte for byte.
// Change the generator, not the numbers.
#pragma once
)";

// "/*  17 */ " for row 17 of a table whose last row is `last`.
std::string Index(int row, int last) {
    const int width = int(std::to_string(last).size());
    return Format("/* %*d */ ", width, row);
}

// The headers are laid out as tools/format.sh lays out code (.clang-format), so that the
// format check passes them unchanged: lines of at most this many columns.
constexpr size_t COLUMN_LIMIT = 100;

// `head` followed by its braced items, as many a line as fit, later lines under the first
// item: "double X[3] = {a, b,\n                 c};".
std::string PackedDeclaration(const std::string& head, const std::vector<std::string>& items) {
    const size_t indent = head.size() + 1;
    std::string out = head;
    out += '{';
    size_t column = indent;
    for (size_t i = 0; i < items.size(); ++i) {
        std::string item = items[i];
        item += i + 1 < items.size() ? "," : "};";
        if (i > 0 && column + 1 + item.size() > COLUMN_LIMIT) {
            out += '\n';
            out.append(indent, ' ');
            column = indent;
        } else if (i > 0) {
            out += ' ';
            ++column;
        }
        out += item;
        column += item.size();
    }
    return out + "\n";
}

// The words of a flat table, WORDS_PER_LINE a line, each line opening with its first
// word's index.
constexpr size_t WORDS_PER_LINE = 6;
std::string WordLines(const std::vector<std::string>& words) {
    std::string out;
    for (size_t w = 0; w < words.size(); w += WORDS_PER_LINE) {
        const size_t end = std::min(w + WORDS_PER_LINE, words.size());
        out += "    ";
        out += Index(int(w), int(words.size()) - 1);
        out += Join({words.begin() + long(w), words.begin() + long(end)});
        out += ",\n";
    }
    return out;
}

// One row of a table whose rows are too wide for a line with their index: the items packed
// as PackedDeclaration packs them, four columns in.
std::string WrappedRow(const std::vector<std::string>& items) {
    const std::string packed = PackedDeclaration("    ", items);
    std::string row = packed.substr(0, packed.size() - 3);
    row += "},\n";
    return row;
}

std::string TrigTablesHeader() {
    const FastConstants c = ComputeFastConstants();
    const int lastEntry = c.sinCosEntries - 1;
    std::ostringstream h;
    h << R"(// trig_tables.h -- the constants shared by the scalar and the vector trigonometry
//
// Sin, Cos and Atan2 (trig.cpp) and their eight-lane forms (trig_batch.cpp) take the same
// fast path, so they read one set of reduction constants, polynomials and tables.
)" << MAKER_NOTE
      << R"(
namespace trig_tables {

// Each double is its exact value rounded to nearest, ties to even; a double-double is the
// nearest double plus the nearest double to the remainder (relative error below 2^-106).

)";
    h << "inline constexpr double PI_HI = " << Hex(c.pi.hi) << ", PI_LO = " << Hex(c.pi.lo)
      << ";\n";
    h << "inline constexpr double PIO2_HI = " << Hex(c.pio2.hi) << ", PIO2_LO = " << Hex(c.pio2.lo)
      << ";\n";
    h << "inline constexpr double PIO4_HI = " << Hex(c.pio4) << ";\n";
    h << "inline constexpr double THREE_PIO4_HI = " << Hex(c.threePio4) << ";\n";
    h << "inline constexpr double TWO_OVER_PI = " << Hex(c.twoOverPi) << ";\n";
    h << R"(
// pi/2 as four 33-bit parts (each what the ones before leave, rounded to 33 bits) and the
// rest rounded to double: k times any of the first four is exact for k below 2^20, and the
// five together carry pi/2 to about 2^-195.
)";
    for (int k = 0; k < 5; ++k) {
        h << "inline constexpr double PIO2_PART" << k + 1 << " = "
          << (k < 4 ? ShortHex(c.pio2Part[k]) : Hex(c.pio2Part[k])) << ";\n";
    }
    h << "// pi/2 - PART1 - PART2 rounded to double: the third part of the short reduction.\n";
    h << "inline constexpr double PIO2_SHORT3 = " << Hex(c.pio2Short3) << ";\n";
    h << R"(// Below this the quotient by pi/2 stays under 2^20 and the parts above suffice.
inline constexpr double MEDIUM_LIMIT = 1.6e6;

// The reduced angle r is split as a + d with a = j/256 the nearest 256th, |d| <= 2^-9.
inline constexpr double SINCOS_STEPS = 256.0;
)";
    h << "inline constexpr int SINCOS_ENTRIES = " << c.sinCosEntries << ";  // j <= " << lastEntry
      << ": |r| <= pi/4 (plus a few ulps)\n";
    h << "// sin(d) = d + d^3 * S(d^2) and cos(d) = 1 + d^2 * C(d^2): Taylor coefficients "
      << R"(rounded to
// double. On |d| <= 2^-9 the first omitted terms are below 2^-90 |d| and 2^-87.
)";
    h << PackedDeclaration("inline constexpr double SIN_POLY[3] = ",
                           {Hex(c.sinPoly[0]), Hex(c.sinPoly[1]), Hex(c.sinPoly[2])});
    h << PackedDeclaration("inline constexpr double COS_POLY[3] = ",
                           {Hex(c.cosPoly[0]), Hex(c.cosPoly[1]), Hex(c.cosPoly[2])});
    h << "// sin(j/256) and cos(j/256) for j = 0 .. " << lastEntry
      << R"( (the nearest 256ths of every |r| <= pi/4)
// as double-doubles, {Sa, Sa low, Ca, Ca low}, each within 2^-106 relative of the exact
// value (j = 0 exactly). The kernels read them with their negations and 26-bit halves, which
// trig_sincos_table.h makes at compile time. Maker: tools/make_trig_tables.
inline constexpr double SINCOS_VALUES[SINCOS_ENTRIES][4] = {
)";
    // A row with its index does not fit a line: every tenth row is marked instead.
    for (int j = 0; j <= lastEntry; ++j) {
        const SinCosRow r = ComputeSinCosRow(j);
        if (j % 10 == 0) h << "    // j = " << j << "\n";
        h << WrappedRow({Hex(r.sin.hi), Hex(r.sin.lo), Hex(r.cos.hi), Hex(r.cos.lo)});
    }
    h << R"(};

// atan(t) = atan(i/256) + atan(u) with u = (t - i/256) / (1 + t i/256), |u| <= 2^-9.
inline constexpr double ATAN_STEPS = 256.0;
// atan(u) = u + u^3 * Q(u^2), Taylor coefficients rounded to double; on |u| <= 2^-9 the
// first omitted term is below 2^-93 |u|.
)";
    h << PackedDeclaration(
        "inline constexpr double ATAN_POLY[4] = ",
        {Hex(c.atanPoly[0]), Hex(c.atanPoly[1]), Hex(c.atanPoly[2]), Hex(c.atanPoly[3])});
    h << "// atan(i/256) for i = 0 .. " << ATAN_ROWS - 1
      << R"( (t from 0 to 1) as double-doubles, each within 2^-106
// relative of the exact value (i = 0 exactly). Maker: tools/make_trig_tables.
)";
    h << "inline constexpr double ATAN_TABLE[" << ATAN_ROWS << "][2] = {\n";
    for (int i = 0; i < ATAN_ROWS; ++i) {
        const DoubleDouble a = ComputeAtanRow(i);
        h << "    " << Index(i, ATAN_ROWS - 1) << Braced({Hex(a.hi), Hex(a.lo)}) << ",\n";
    }
    h << "};\n\n}  // namespace trig_tables\n";
    return h.str();
}

std::string TrigWideTablesHeader() {
    std::ostringstream h;
    h << "// trig_wide_tables.h -- the constants of the slow, 384-bit path of Sin, Cos and Atan2\n"
      << MAKER_NOTE << R"(
#include <cstdint>

namespace trig_wide_tables {

// A wide number has WIDE_LIMBS 32-bit limbs, least significant first: one limb of integer
// part and twelve of fraction, so its value is the sum of limb[i] * 2^(32 i - 384).
)";
    h << "inline constexpr int WIDE_LIMBS = " << WIDE_LIMBS << ";\n";
    h << "inline constexpr int WIDE_FRACTION_BITS = " << WIDE_FRACTION_BITS << ";\n";
    h << R"(
// The binary expansion of 2/pi, 32 bits a word from the point on, exact: word j holds the
// bits of weight 2^-(32j+1) down to 2^-(32j+32). 52 words reach 600 bits past the bits that
// the largest double's exponent needs. Each line opens with its first word's j. Maker:
// tools/make_trig_tables.
)";
    h << "inline constexpr int TWO_OVER_PI_WORDS = " << TWO_OVER_PI_WORDS << ";\n";
    h << "inline constexpr uint32_t TWO_OVER_PI_BITS[TWO_OVER_PI_WORDS] = {\n";
    h << WordLines(Words(ComputeTwoOverPiWords(TWO_OVER_PI_WORDS)));
    h << R"(};

// pi/2 and atan(i/16) for i = 0 .. 16 (t from 0 to 1) as wide numbers, truncated (error
// below 2^-384). Maker: tools/make_trig_tables.
)";
    h << "inline constexpr uint32_t PIO2_WIDE[WIDE_LIMBS] = {\n"
      << WordLines(Words(ComputePio2Wide(WIDE_LIMBS, WIDE_FRACTION_BITS))) << "};\n";
    h << "inline constexpr uint32_t ATAN_WIDE[" << ATAN_WIDE_ROWS << "][WIDE_LIMBS] = {\n";
    for (int i = 0; i < ATAN_WIDE_ROWS; ++i) {
        h << "    // i = " << i << "\n";
        h << WrappedRow(Words(ComputeAtanWide(i, WIDE_LIMBS, WIDE_FRACTION_BITS)));
    }
    h << "};\n\n}  // namespace trig_wide_tables\n";
    return h.str();
}

std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The first line at which `committed` leaves `generated`, or 0 when they are the same bytes.
int FirstDifferentLine(const std::string& generated, const std::string& committed) {
    if (generated == committed) return 0;
    int line = 1;
    for (size_t i = 0; i < generated.size() && i < committed.size() && generated[i] == committed[i];
         ++i)
        line += generated[i] == '\n' ? 1 : 0;
    return line;
}

// Made in full beside the old header and put in its place only when whole.
bool WriteHeader(const std::filesystem::path& path, const std::string& text) {
    WholeFile out;
    if (!out.Examine(path.string(), Placing::Replace) || !out.Open() ||
        !out.Write(text.data(), text.size()) || !out.Commit()) {
        std::fprintf(stderr, "make_trig_tables: cannot write %s: %s\n", path.c_str(),
                     out.Cause().c_str());
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    const bool check = argc == 3 && std::string(argv[1]) == "--check";
    if (argc != 2 && !check) {
        std::fprintf(stderr,
                     "usage: make_trig_tables [--check] DIR   (DIR: the tree's support/)\n");
        return 2;
    }
    const std::filesystem::path dir = argv[argc - 1];
    if (!std::filesystem::is_directory(dir)) {
        std::fprintf(stderr, "make_trig_tables: %s is not a directory\n", dir.c_str());
        return 2;
    }
    const std::pair<const char*, std::string> headers[] = {
        {"trig_tables.h", TrigTablesHeader()}, {"trig_wide_tables.h", TrigWideTablesHeader()}};
    CatchEndingSignals();
    int status = 0;
    for (const auto& [name, text] : headers) {
        const std::filesystem::path path = dir / name;
        if (!check) {
            // A header that is already the output keeps its time, and what includes it stays built.
            const bool same = std::filesystem::exists(path) && ReadFile(path) == text;
            if (!same && !WriteHeader(path, text)) status = 1;
            continue;
        }
        if (!std::filesystem::exists(path)) {
            std::fprintf(stderr, "make_trig_tables: %s is missing\n", path.c_str());
            status = 1;
        } else if (const int line = FirstDifferentLine(text, ReadFile(path)); line != 0) {
            std::fprintf(stderr,
                         "make_trig_tables: %s differs from the generated table at line %d\n",
                         path.c_str(), line);
            status = 1;
        }
    }
    return status;
}

// rc_to_data.cpp -- build tool: turns the resource script into C++ data for the portable build
//
// Usage: rc_to_data <script.rc> <output.cpp>. Exits 1 with "file:line: message" on standard
// error when the script is not in the subset rc_script.h describes or passes one of its limits.
#include <cstdio>
#include <string>

#include "platform/whole_file.h"
#include "tools/resource_script/rc_script.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: rc_to_data <script.rc> <output.cpp>\n");
        return 2;
    }
    ResourceScript script;
    std::string error;
    std::string source;
    if (!ParseResourceFile(argv[1], &script, &error) ||
        !GenerateResourceSource(script, &source, &error)) {
        std::fprintf(stderr, "rc_to_data: %s\n", error.c_str());
        return 1;
    }
    // Made in full beside the old file and put in its place only when whole: a full disk or
    // a signal leaves the old file as it was.
    CatchEndingSignals();
    WholeFile out;
    if (!out.Examine(argv[2], Placing::Replace) || !out.Open() ||
        !out.Write(source.data(), source.size()) || !out.Commit()) {
        std::fprintf(stderr, "rc_to_data: cannot write %s: %s\n", argv[2], out.Cause().c_str());
        return 1;
    }
    return 0;
}

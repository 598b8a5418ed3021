// rc_to_data.cpp -- build tool: turns the resource script into C++ data for the portable build
//
// Usage: rc_to_data <script.rc> <output.cpp>. Exits 1 with "file:line: message" on standard
// error when the script is not in the subset rc_script.h describes.
#include <cstdio>
#include <fstream>
#include <string>

#include "tools/rc_script.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: rc_to_data <script.rc> <output.cpp>\n");
        return 2;
    }
    ResourceScript script;
    std::string error;
    std::string source;
    if (!ParseResourceFile(argv[1], &script, &error) || !GenerateResourceSource(script, &source, &error)) {
        std::fprintf(stderr, "rc_to_data: %s\n", error.c_str());
        return 1;
    }
    std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
    out << source;
    out.close();
    if (!out) {
        std::fprintf(stderr, "rc_to_data: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}

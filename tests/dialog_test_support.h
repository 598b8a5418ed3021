// dialog_test_support.h -- helpers of the dialog tests: files, child processes, .res reading
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace dialog_test {

inline std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

inline void WriteFile(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

// Removes the folders TemporaryFolder made when the test program ends.
struct FolderSweeper {
    std::vector<std::string> folders;
    ~FolderSweeper() {
        std::error_code ignored;
        for (const std::string& folder : folders) std::filesystem::remove_all(folder, ignored);
    }
};

inline FolderSweeper& Sweeper() {
    static FolderSweeper sweeper;
    return sweeper;
}

// A fresh folder under the system's temporary folder, gone when the tests end.
inline std::string TemporaryFolder() {
    char pattern[] = "/tmp/cinderwick-dialog-XXXXXX";
    const char* folder = mkdtemp(pattern);
    if (!folder) return "";
    Sweeper().folders.push_back(folder);
    return folder;
}

// Runs a program with arguments, no shell; standard error goes to `errorFile`. Returns
// the exit code, or -1 when the program could not be started.
inline int Run(const std::vector<std::string>& argv, const std::string& errorFile) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    std::vector<char*> args;
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    pid_t child = 0;
    const int started = posix_spawnp(&child, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (started != 0) return -1;
    int status = 0;
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

// One resource of a compiled .res file.
struct CompiledResource {
    uint16_t type;  // RT_ICON 3, RT_DIALOG 5, RT_GROUP_ICON 14
    uint16_t name;  // resources are numbered, never named, in our script
    std::string data;
};

inline uint16_t Word(const std::string& bytes, size_t at) {
    if (at + 2 > bytes.size()) return 0;
    return static_cast<uint16_t>(static_cast<uint8_t>(bytes[at]) |
                                 static_cast<uint8_t>(bytes[at + 1]) << 8);
}
inline uint32_t Dword(const std::string& bytes, size_t at) {
    return Word(bytes, at) | static_cast<uint32_t>(Word(bytes, at + 2)) << 16;
}

// The resources of a .res file, whose entries each have a header (data size, header size,
// type, name, ...) followed by the data, both padded to four bytes. The file's first entry
// is the empty one that marks the format.
inline std::vector<CompiledResource> ReadCompiledResources(const std::string& bytes) {
    std::vector<CompiledResource> resources;
    size_t at = 0;
    while (at + 32 <= bytes.size()) {
        const uint32_t dataSize = Dword(bytes, at);
        const uint32_t headerSize = Dword(bytes, at + 4);
        if (headerSize < 32 || at + headerSize + dataSize > bytes.size()) break;
        if (dataSize > 0 && Word(bytes, at + 8) == 0xFFFF && Word(bytes, at + 12) == 0xFFFF) {
            resources.push_back({Word(bytes, at + 10), Word(bytes, at + 14),
                                 bytes.substr(at + headerSize, dataSize)});
        }
        at += (headerSize + dataSize + 3) & ~3u;
    }
    return resources;
}

}  // namespace dialog_test

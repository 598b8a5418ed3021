// fuzz_rc_script.cpp -- the resource-script reader and the source it generates, fuzzed
#include <algorithm>
#include <cctype>
#include <map>
#include <string>

#include "tests/fuzz/fuzz_targets.h"
#include "tools/resource_script/rc_script.h"

namespace {

// The scripts are read from a folder in memory, never from the disk: the machine's own
// files are not what is fuzzed here.
constexpr const char* FOLDER = "/fuzz/";
// Between the files of an input with includes: a byte no script can use.
constexpr char FILE_BREAK = '\xff';
// A long script is built from pieces, each repeated; this many bytes at most: plain text
// of one-byte tokens reaches the reader's limit of expanded text at half of it.
constexpr size_t LONG_SCRIPT_MOST = MAX_EXPANDED_TEXT;

// The files of one input, by full name, and how often the reader asked for one.
struct MemoryFolder {
    std::map<std::string, std::string> files;
    int reads = 0;
};

ScriptFileReader ReaderOf(MemoryFolder* folder) {
    return [folder](const std::string& path, std::string* text) {
        ++folder->reads;
        const auto found = folder->files.find(path);
        if (found == folder->files.end()) return false;
        *text = found->second;
        return true;
    };
}

// Whether a message starts "file:line: ".
bool NamesLine(const std::string& message, const std::string& file) {
    if (message.compare(0, file.size(), file) != 0 || message.compare(file.size(), 1, ":") != 0)
        return false;
    size_t end = file.size() + 1;
    while (end < message.size() && std::isdigit(static_cast<unsigned char>(message[end]))) ++end;
    return end > file.size() + 1 && message.compare(end, 2, ": ") == 0;
}

// A refusal is "file:line: what is wrong" on one line, the file one the reader was given;
// an accepted script's items have lines, and the reader asked for no more files than its
// limit of includes and the icons. Then the generated source, if the icons are there (an
// icon's name may hold an escaped newline, which its message then repeats).
void ReadScript(const std::string& text, MemoryFolder* folder) {
    const std::string main = std::string(FOLDER) + "main.rc";
    const ScriptFileReader read = ReaderOf(folder);
    ResourceScript script;
    std::string error;
    const bool accepted = ParseResourceScript(text, main, &script, &error, read);
    FUZZ_CHECK(folder->reads <= MAX_INCLUDED_FILES);
    if (!accepted) {
        FUZZ_CHECK(error.find('\n') == std::string::npos);
        bool named = NamesLine(error, main);
        for (const auto& file : folder->files) named = named || NamesLine(error, file.first);
        FUZZ_CHECK(named);
        return;
    }
    for (const ScriptDialog& dialog : script.dialogs)
        for (const ScriptItem& item : dialog.items) FUZZ_CHECK(item.line >= 1);
    std::string source;
    if (!GenerateResourceSource(script, &source, &error, read)) FUZZ_CHECK(!error.empty());
    FUZZ_CHECK(folder->reads <= MAX_INCLUDED_FILES + static_cast<int>(script.icons.size()));
}

}  // namespace

int FuzzRcScript(const uint8_t* data, size_t size) {
    MemoryFolder none;
    ReadScript(std::string(reinterpret_cast<const char*>(data), size), &none);
    return 0;
}

int FuzzRcIncludes(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    size_t end = bytes.find(FILE_BREAK);
    const std::string text = bytes.substr(0, end);
    MemoryFolder folder;
    while (end != std::string::npos) {
        const size_t start = end + 1;
        end = bytes.find(FILE_BREAK, start);
        const std::string file =
            bytes.substr(start, end == std::string::npos ? std::string::npos : end - start);
        const size_t newline = file.find('\n');
        if (newline == std::string::npos) continue;
        folder.files[FOLDER + file.substr(0, newline)] = file.substr(newline + 1);
    }
    ReadScript(text, &folder);
    return 0;
}

int FuzzRcLong(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    std::string text;
    for (size_t start = 0; start < bytes.size() && text.size() < LONG_SCRIPT_MOST;) {
        size_t end = bytes.find('\0', start + 1);
        if (end == std::string::npos) end = bytes.size();
        const unsigned count = static_cast<unsigned char>(bytes[start]);
        const std::string piece = bytes.substr(start + 1, end - start - 1);
        const unsigned times = piece.empty() ? 0 : 1 + count;
        for (unsigned i = 0; i < times && text.size() < LONG_SCRIPT_MOST; ++i) text += piece;
        start = end + 1;
    }
    MemoryFolder none;
    text.resize(std::min(text.size(), LONG_SCRIPT_MOST));
    ReadScript(text, &none);
    return 0;
}

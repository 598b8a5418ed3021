// fuzz_rc_script.cpp -- the resource-script reader and the source it generates, fuzzed
#include <cstring>
#include <string>

#include "tests/fuzz/fuzz_targets.h"
#include "tools/rc_script.h"

namespace {

// The script is read as if from a folder that does not exist, so that every relative
// include and icon fails to open. The reader follows absolute names too (it refuses any but
// regular files of a bounded size); a quoted name that starts with '/' leaves the input
// out, since the machine's own files are not what is fuzzed here.
constexpr const char* SCRIPT_PATH = "/nonexistent-cinderwick-fuzz/fuzz.rc";

}  // namespace

int FuzzRcScript(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    if (text.find("\"/") != std::string::npos) return 0;
    ResourceScript script;
    std::string error;
    if (!ParseResourceScript(text, SCRIPT_PATH, &script, &error)) {
        // "path:line: what is wrong", on one line.
        FUZZ_CHECK(error.rfind(std::string(SCRIPT_PATH) + ":", 0) == 0);
        FUZZ_CHECK(error.find('\n') == std::string::npos);
        return 0;
    }
    for (const ScriptDialog& dialog : script.dialogs)
        for (const ScriptItem& item : dialog.items) FUZZ_CHECK(item.line >= 1);
    std::string source;
    if (!GenerateResourceSource(script, &source, &error)) FUZZ_CHECK(!error.empty());
    return 0;
}

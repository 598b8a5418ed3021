// rc_script.h -- reader of the resource-script subset the program's .rc file is written in
//
// Understood: `#include "file"`, `#define NAME value`, `#pragma`, comments; `id ICON "file"`;
// `id DIALOGEX x, y, cx, cy` with STYLE, EXSTYLE, CAPTION and FONT, and between BEGIN and
// END the control lines CONTROL, GROUPBOX, LTEXT, PUSHBUTTON, AUTOCHECKBOX, COMBOBOX and
// EDITTEXT; `id VERSIONINFO` and its blocks, read past (the portable build has no use for
// them). Anything else is an error naming the file and the line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// What one run of the reader takes at most, far above any real script (the program's is
// 4 KB in two files) and low enough that a hostile one is refused within a second or so:
// past any of them the script is refused at the file and line that went past.
constexpr size_t MAX_EXPANDED_TEXT = 1u << 20;  // tokens after expansion, one byte between each
constexpr int MAX_NESTING = 256;                // parentheses and unary operators in one value
constexpr int MAX_INCLUDED_FILES = 10000;       // includes followed in a run, repeats counted
constexpr int MAX_INCLUDE_DEPTH = 32;           // includes inside includes
constexpr unsigned long long MAX_INCLUDED_TEXT = 64ull << 20;  // the included files' bytes in all
constexpr unsigned long long MAX_ICON_TEXT = 16ull << 20;      // the icon files' bytes in all

// Reads one file a script names (an include, an icon) into text; false when it cannot.
// Empty means ReadWholeFile, the disk; the fuzz targets and tests read from memory.
using ScriptFileReader = std::function<bool(const std::string& path, std::string* text)>;

struct ScriptItem {
    uint32_t helpId = 0;
    uint32_t exStyle = 0;
    uint32_t style = 0;
    int16_t x = 0, y = 0, cx = 0, cy = 0;
    int32_t id = -1;
    uint16_t classOrdinal = 0;  // 0x80 button, 0x81 edit, 0x82 static, 0x85 combo box, 0 named
    std::string className;
    std::string text;
    int line = 0;  // where the item was written, for later messages
};

struct ScriptDialog {
    int32_t id = 0;
    uint32_t helpId = 0;
    uint32_t exStyle = 0;
    uint32_t style = 0;
    int16_t x = 0, y = 0, cx = 0, cy = 0;
    std::string caption;
    int16_t pointSize = 0;
    uint16_t weight = 0;
    uint8_t italic = 0;
    uint8_t charset = 0;
    std::string typeface;
    std::vector<ScriptItem> items;
};

struct ScriptIcon {
    int32_t id = 0;
    std::string path;  // resolved against the folder of the script that names it
};

struct ResourceScript {
    std::vector<ScriptDialog> dialogs;
    std::vector<ScriptIcon> icons;
};

// Reads a script from its text; `path` names it in messages and anchors relative
// includes. On failure returns false and sets `error` to "path:line: what is wrong".
bool ParseResourceScript(const std::string& text, const std::string& path, ResourceScript* out,
                         std::string* error, const ScriptFileReader& read = {});

// Reads the file at `path` and parses it as above.
bool ParseResourceFile(const std::string& path, ResourceScript* out, std::string* error);

// The C++ source that defines FindDialogTemplate and FindIconResource for the script;
// the icon files are read here. On failure returns false and sets `error`.
bool GenerateResourceSource(const ResourceScript& script, std::string* source, std::string* error,
                            const ScriptFileReader& read = {});

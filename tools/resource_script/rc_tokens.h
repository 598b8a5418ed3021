// rc_tokens.h -- the resource script's tokens, after comments, includes and defines
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "tools/resource_script/rc_script.h"

enum class TokenKind { Name, Number, String, Punct, End };

struct Token {
    TokenKind kind = TokenKind::End;
    std::string text;   // the name, the punctuation, or the string's decoded contents
    int64_t value = 0;  // numbers only
    const std::string* file = nullptr;  // in the files of its TokenStream
    int line = 0;
};

// The tokens of a script and the names of its files, which the tokens point into.
struct TokenStream {
    std::deque<std::string> files;  // a deque: adding a name leaves the others where they are
    std::vector<Token> tokens;
};

// The folder part of a path, with its trailing slash; "" for a bare name.
std::string FolderOf(const std::string& path);
// The whole of a regular file of at most MAX_SCRIPT_FILE_BYTES into text; false for
// anything else (missing, unreadable, a device, a pipe, a folder, too large).
constexpr unsigned long long MAX_SCRIPT_FILE_BYTES = 16ull << 20;
bool ReadWholeFile(const std::string& path, std::string* text);

// Turns a script into one token stream: comments dropped, quoted includes followed
// (relative to the including file, read by `read`), defined names replaced by their tokens,
// within the limits of rc_script.h. On failure returns false and sets `error` to
// "path:line: what is wrong".
bool TokenizeResourceScript(const std::string& text, const std::string& path, TokenStream* stream,
                            std::string* error, const ScriptFileReader& read = {});

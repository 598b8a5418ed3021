// rc_tokens.cpp -- comments, includes and defines of the resource script, and its tokens
#include "tools/resource_script/rc_tokens.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

// Script text becomes one flat token vector: a line loses its comments, then is either obeyed as a
// directive or cut into tokens, with defined names replaced on the way. An include runs the same
// loop on the named file at that point, so its tokens and definitions land between the lines
// around it. One Preprocessor keeps the definitions and the running totals for the whole run, so
// the limits count across files. Tokens point at file names held in the stream, which must outlive
// them. A failure in the preprocessor sets the message once and returns false through the callers,
// leaving the tokens gathered so far.
std::string FolderOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

bool ReadWholeFile(const std::string& path, std::string* text) {
    // Only a regular file of a sane size: a device or a pipe named by an include (/dev/zero,
    // a terminal) would otherwise be read without end.
    std::error_code failed;
    // The overloads taking an error_code report failure through it instead of throwing. status
    // follows symbolic links, so a link to a regular file is accepted.
    const std::filesystem::file_status status = std::filesystem::status(path, failed);
    if (failed || !std::filesystem::is_regular_file(status)) return false;
    const std::uintmax_t size = std::filesystem::file_size(path, failed);
    if (failed || size > MAX_SCRIPT_FILE_BYTES) return false;
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream buffer;
    // An empty file inserts no characters, which sets the fail bit of `buffer`. That bit is not
    // consulted, so an empty file succeeds with empty text.
    buffer << in.rdbuf();
    *text = buffer.str();
    return true;
}

namespace {

// Deepest level of a name within a name's body, counted from 0 at the name in the script: a chain
// of 33 names passes and a 34th is refused. It is also what ends a name defined through itself.
constexpr int MAX_EXPANSION_DEPTH = 32;

// The cast matters where char is signed: the <cctype> functions are undefined for negative values
// other than EOF, and a script may hold bytes from 0x80 up.
bool IsNameStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool IsNameChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// Turns script files into one token stream: comments dropped, includes followed, defined
// names replaced by their tokens.
class Preprocessor {
public:
    Preprocessor(const ScriptFileReader& read, TokenStream* out, std::string* error)
        : read_(read), out_(out), error_(error) {}

    // Reads one file's text line by line; Include calls it again for a nested file with `depth`
    // one higher. No list of files seen is kept, so a file included twice is processed twice, and
    // if it defines a name the second pass fails as a double definition.
    bool Run(const std::string& text, const std::string& path, int depth) {
        out_->files.push_back(path);
        // Tokens get this pointer and not the address of `path`, which for an included file is a
        // local of Include and gone once that returns.
        const std::string* file = &out_->files.back();
        // Local to one call, so a block comment cannot open in one file and close in another.
        bool inComment = false;
        int lineNumber = 0;
        size_t start = 0;
        // With <= the text after the last newline counts as a line even when empty: "a\n" gives
        // "a" and "". The loop still ends, because the last line sets `end` to the size and
        // `start` to one past it.
        while (start <= text.size()) {
            size_t end = text.find('\n', start);
            if (end == std::string::npos) end = text.size();
            std::string line = text.substr(start, end - start);
            if (!line.empty() && line.back() == '\r') line.pop_back();
            ++lineNumber;
            std::string code;
            if (!StripComments(line, &inComment, &code, path, lineNumber)) return false;
            if (!HandleLine(code, file, lineNumber, depth)) return false;
            start = end + 1;
        }
        // The message carries the number of the last line, as the line where the comment opened is
        // not kept.
        if (inComment)
            return Fail(path, lineNumber, "comment not closed before the end of the file");
        return true;
    }

private:
    bool Fail(const std::string& path, int line, const std::string& what) {
        *error_ = path + ":" + std::to_string(line) + ": " + what;
        return false;
    }

    // Removes // and /* */ comments outside strings; a block comment may span lines.
    bool StripComments(const std::string& line, bool* inComment, std::string* code,
                       const std::string& path, int lineNumber) {
        // Without a slash or a quote neither a comment nor a string can begin, so the line is
        // copied whole. Inside a block comment this shortcut would let commented text through.
        if (!*inComment && line.find_first_of("/\"") == std::string::npos) {
            *code = line;
            return true;
        }
        bool inString = false;
        for (size_t i = 0; i < line.size(); ++i) {
            const char c = line[i];
            const char next = i + 1 < line.size() ? line[i + 1] : '\0';
            if (*inComment) {
                if (c == '*' && next == '/') {
                    *inComment = false;
                    ++i;
                    code->push_back(' ');
                }
                continue;
            }
            if (inString) {
                code->push_back(c);
                // The backslash and the character after it are copied as a pair, so an escaped
                // quote does not end the string and a // after it is still text. Decoding is left
                // to ParseString.
                if (c == '\\' && next != '\0') {
                    code->push_back(next);
                    ++i;
                } else if (c == '"') {
                    if (next == '"') {  // "" stands for one quote inside a string
                        code->push_back(next);
                        ++i;
                    } else {
                        inString = false;
                    }
                }
                continue;
            }
            if (c == '/' && next == '/') break;
            if (c == '/' && next == '*') {
                *inComment = true;
                ++i;
                continue;
            }
            if (c == '"') inString = true;
            code->push_back(c);
        }
        if (inString) return Fail(path, lineNumber, "string not closed on its line");
        return true;
    }

    bool HandleLine(const std::string& code, const std::string* file, int lineNumber, int depth) {
        const std::string& path = *file;
        size_t first = code.find_first_not_of(" \t");
        if (first == std::string::npos) return true;
        // The # is looked for after comments are gone, so a directive may follow a block comment
        // on its line. Names are replaced in ordinary lines only, not in directives.
        if (code[first] != '#') return Tokenize(code, file, lineNumber, true, &out_->tokens);

        size_t pos = code.find_first_not_of(" \t", first + 1);
        // For a lone #, `pos` and `wordEnd` are both npos, which the comparisons with the size
        // treat as the end of the line. The directive is then empty and is refused as unsupported.
        size_t wordEnd = pos;
        while (wordEnd < code.size() && IsNameChar(code[wordEnd])) ++wordEnd;
        const std::string directive =
            pos == std::string::npos ? "" : code.substr(pos, wordEnd - pos);
        const std::string rest = wordEnd < code.size() ? code.substr(wordEnd) : std::string();
        if (directive == "pragma") return true;
        if (directive == "include") return Include(rest, path, lineNumber, depth);
        if (directive == "define") return Define(rest, file, lineNumber);
        return Fail(path, lineNumber, "unsupported directive #" + directive);
    }

    bool Include(const std::string& rest, const std::string& path, int lineNumber, int depth) {
        const size_t open = rest.find('"');
        const size_t close = open == std::string::npos ? open : rest.find('"', open + 1);
        if (close == std::string::npos ||
            rest.find_first_not_of(" \t", close + 1) != std::string::npos ||
            rest.find_first_not_of(" \t") != open) {
            return Fail(path, lineNumber, "#include needs one quoted file name");
        }
        const std::string name = rest.substr(open + 1, close - open - 1);
        // The name is used as written, with no escapes decoded. From res/app.rc, "icons.h" becomes
        // res/icons.h, while a name starting with / stands alone.
        const std::string included = name.size() && name[0] == '/' ? name : FolderOf(path) + name;
        // The top script is at depth 0, so 32 nested includes pass and the 33rd is refused. This
        // ends a file that includes itself, and it is tested before anything is read.
        if (depth + 1 > MAX_INCLUDE_DEPTH) {
            return Fail(path, lineNumber,
                        "includes nest deeper than " + std::to_string(MAX_INCLUDE_DEPTH));
        }
        if (++filesIncluded_ > MAX_INCLUDED_FILES) {
            return Fail(path, lineNumber,
                        "more than " + std::to_string(MAX_INCLUDED_FILES) + " files included");
        }
        std::string text;
        // An empty std::function tests false, which selects the disk.
        if (!(read_ ? read_(included, &text) : ReadWholeFile(included, &text))) {
            return Fail(path, lineNumber, "cannot read " + included);
        }
        // Added after the read, so the last file is already in memory when the total is refused.
        // The top script's own text is not part of the sum.
        textIncluded_ += text.size();
        if (textIncluded_ > MAX_INCLUDED_TEXT) {
            return Fail(path, lineNumber,
                        "the included files pass " + std::to_string(MAX_INCLUDED_TEXT >> 20) +
                            " MiB in all");
        }
        return Run(text, included, depth + 1);
    }

    bool Define(const std::string& rest, const std::string* file, int lineNumber) {
        const std::string& path = *file;
        size_t pos = rest.find_first_not_of(" \t");
        if (pos == std::string::npos || !IsNameStart(rest[pos])) {
            return Fail(path, lineNumber, "#define needs a name");
        }
        size_t end = pos;
        while (end < rest.size() && IsNameChar(rest[end])) ++end;
        const std::string name = rest.substr(pos, end - pos);
        // Only a parenthesis touching the name marks parameters: `#define X(1)` is refused, while
        // `#define X (1)` gives X a body of three tokens.
        if (end < rest.size() && rest[end] == '(') {
            return Fail(path, lineNumber,
                        "#define " + name + ": macros with parameters are not supported");
        }
        // The body as written: a name in it is replaced where the defined name is used, as
        // every name is defined once, the same tokens as replacing it here.
        std::vector<Token> body;
        // The body may be empty, and the name then expands to nothing. Its tokens are charged to
        // the text limit here and again at each use.
        if (!Tokenize(rest.substr(end), file, lineNumber, false, &body)) return false;
        // A second definition is refused even when its body is the same, which is what lets bodies
        // be kept unexpanded.
        if (macros_.count(name)) return Fail(path, lineNumber, name + " is defined twice");
        macros_[name] = body;
        sizes_.clear();  // a name in a body measured before may be defined now
        return true;
    }

    // Every token made (in the stream or in a definition) and every name replaced costs its
    // text and one byte more, so that names that expand to nothing are bounded too.
    bool Spend(size_t bytes, const std::string& path, int lineNumber) {
        // With WIDTH defined as 320, using it costs 6 for the name and 4 for the number, 10 in
        // all. A total exactly at the limit still passes.
        expandedText_ += bytes + 1;
        return expandedText_ <= MAX_EXPANDED_TEXT || TooMuchText(path, lineNumber);
    }

    bool TooMuchText(const std::string& path, int lineNumber) {
        return Fail(path, lineNumber,
                    "the script passes " + std::to_string(MAX_EXPANDED_TEXT >> 20) +
                        " MiB of text once its names are expanded");
    }

    bool Emit(Token token, std::vector<Token>* out) {
        // The size must be read before the token is moved from. `token.file` is dereferenced, so a
        // token needs its file set before it comes here.
        if (!Spend(token.text.size(), *token.file, token.line)) return false;
        out->push_back(std::move(token));
        return true;
    }

    // What Spend will count for replacing `name` by `body`, names in it replaced in turn, at
    // most MAX_EXPANDED_TEXT + 1; worked out from the definitions, so that a name doubled
    // thirty times is refused before it is expanded. False when it expands without end.
    bool Measure(const std::string& name, const std::vector<Token>& body, int depth,
                 unsigned long long* size) {
        const auto known = sizes_.find(name);
        if (known != sizes_.end()) {
            *size = known->second;
            return true;
        }
        // A size is stored only once its body is finished, so a name defined through itself finds
        // none and descends until this test stops it.
        if (depth > MAX_EXPANSION_DEPTH) return false;
        unsigned long long total = name.size() + 1;
        for (const Token& token : body) {
            const auto macro =
                token.kind == TokenKind::Name ? macros_.find(token.text) : macros_.end();
            // The cost of a token that is not a defined name. For one that is, Measure overwrites
            // it with a size that already includes the name. With A defined as 12 and B as A A, A
            // measures 2 + 3 = 5 and B measures 2 + 5 + 5 = 12.
            unsigned long long part = token.text.size() + 1;
            if (macro != macros_.end() && !Measure(token.text, macro->second, depth + 1, &part))
                return false;
            // Capping at each step keeps the sum from overflowing, and one past the limit is
            // enough for the caller to refuse.
            total = std::min(total + part, MAX_EXPANDED_TEXT + 1ull);
        }
        // Storing the size means each name is walked once between definitions; without it, names
        // that double one another would take time that doubles with each level.
        sizes_[name] = total;
        *size = total;
        return true;
    }

    // Replaces a defined name by its body, names in the body replaced in turn.
    bool Expand(const Token& name, const std::vector<Token>& body, int depth,
                std::vector<Token>* out) {
        // Still needed after Measure has passed: a stored size is returned without walking further
        // down, so a chain deeper than the limit can reach this point when its lower part was
        // measured earlier.
        if (depth > MAX_EXPANSION_DEPTH)
            return Fail(*name.file, name.line, name.text + " expands without end");
        if (!Spend(name.text.size(), *name.file, name.line)) return false;
        // Works on copies, because the stored body serves later uses of the name and must keep its
        // own file and line.
        for (Token replacement : body) {
            // The copy takes the place of the use, so a later message points at the line that used
            // the name and not at its #define.
            replacement.file = name.file;
            replacement.line = name.line;
            const auto macro = replacement.kind == TokenKind::Name ? macros_.find(replacement.text)
                                                                   : macros_.end();
            if (macro != macros_.end()) {
                if (!Expand(replacement, macro->second, depth + 1, out)) return false;
            } else if (!Emit(std::move(replacement), out)) {
                return false;
            }
        }
        return true;
    }

    // The tokens of one line of code; defined names replaced when `expand` is set.
    bool Tokenize(const std::string& code, const std::string* file, int lineNumber, bool expand,
                  std::vector<Token>* out) {
        const std::string& path = *file;
        size_t i = 0;
        while (i < code.size()) {
            const char c = code[i];
            if (c == ' ' || c == '\t') {
                ++i;
                continue;
            }
            Token token;
            token.file = file;
            token.line = lineNumber;
            // Letters and underscores after the digits are taken in as well, so 12abc is refused
            // as one bad number instead of passing as 12 followed by abc.
            if (std::isdigit(static_cast<unsigned char>(c))) {
                size_t end = i;
                while (end < code.size() && IsNameChar(code[end])) ++end;
                std::string digits = code.substr(i, end - i);
                if (!ParseNumber(digits, &token.value)) {
                    return Fail(path, lineNumber, "bad number " + digits);
                }
                token.kind = TokenKind::Number;
                token.text = digits;
                if (!Emit(std::move(token), out)) return false;
                i = end;
            } else if (IsNameStart(c)) {
                size_t end = i;
                while (end < code.size() && IsNameChar(code[end])) ++end;
                token.kind = TokenKind::Name;
                token.text = code.substr(i, end - i);
                i = end;
                const auto macro = expand ? macros_.find(token.text) : macros_.end();
                // A name without a definition is no error here: it goes on as a Name token, as
                // keywords such as DIALOGEX do.
                if (macro == macros_.end()) {
                    if (!Emit(std::move(token), out)) return false;
                    continue;
                }
                unsigned long long size = 0;
                if (!Measure(token.text, macro->second, 0, &size)) {
                    return Fail(path, lineNumber, token.text + " expands without end");
                }
                // `size` includes the name itself, which has not been charged yet. Testing the sum
                // first refuses an oversized expansion before any of its tokens is made.
                if (expandedText_ + size > MAX_EXPANDED_TEXT) return TooMuchText(path, lineNumber);
                if (!Expand(token, macro->second, 0, out)) return false;
            } else if (c == '"') {
                // On success ParseString has moved `i` past the closing quote, so this branch does
                // not advance it.
                if (!ParseString(code, &i, &token.text, path, lineNumber)) return false;
                token.kind = TokenKind::String;
                if (!Emit(std::move(token), out)) return false;
            } else if (c != '\0' && std::strchr(",|+-~(){}", c)) {
                token.kind = TokenKind::Punct;
                token.text = std::string(1, c);
                if (!Emit(std::move(token), out)) return false;
                ++i;
            } else {
                char shown[32];
                std::snprintf(shown, sizeof shown,
                              std::isprint(static_cast<unsigned char>(c)) ? "'%c'" : "byte 0x%02x",
                              static_cast<unsigned char>(c));
                return Fail(path, lineNumber, std::string("unexpected ") + shown);
            }
        }
        return true;
    }

    // Decimal or 0x hexadecimal, with an optional L or U suffix as resource scripts allow.
    static bool ParseNumber(std::string digits, int64_t* value) {
        // Strips a run of suffix letters in any order and number, so 10UL becomes 10.
        while (!digits.empty() && (digits.back() == 'L' || digits.back() == 'l' ||
                                   digits.back() == 'U' || digits.back() == 'u')) {
            digits.pop_back();
        }
        // A leading zero does not mean octal: 010 is ten. A bare 0x is too short for the
        // hexadecimal branch and fails in decimal at the x.
        int base = 10;
        size_t i = 0;
        if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {
            base = 16;
            i = 2;
        }
        if (i >= digits.size()) return false;
        int64_t result = 0;
        for (; i < digits.size(); ++i) {
            const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(digits[i])));
            int digit;
            if (c >= '0' && c <= '9') digit = c - '0';
            else if (base == 16 && c >= 'a' && c <= 'f') digit = c - 'a' + 10;
            else return false;
            result = result * base + digit;
            // Tested after each digit, so `result` is at most 0xFFFFFFFF before the next
            // multiplication, which therefore fits in 64 bits however long the number is.
            if (result > 0xFFFFFFFFLL) return false;
        }
        *value = result;
        return true;
    }

    bool ParseString(const std::string& code, size_t* pos, std::string* text,
                     const std::string& path, int lineNumber) {
        // `pos` is at the opening quote on entry and moves past the closing one on success only;
        // after a failure `text` may hold the part decoded so far.
        size_t i = *pos + 1;
        while (true) {
            if (i >= code.size()) return Fail(path, lineNumber, "string not closed on its line");
            const char c = code[i];
            if (c == '"') {
                // The doubled quote must be tried before the closing one: "say ""hi""" decodes to
                // say "hi".
                if (i + 1 < code.size() && code[i + 1] == '"') {
                    text->push_back('"');
                    i += 2;
                    continue;
                }
                *pos = i + 1;
                return true;
            }
            // Applies to the raw characters, so a tab typed inside a string is refused while the
            // escape \t is accepted.
            if (static_cast<unsigned char>(c) >= 0x80 || static_cast<unsigned char>(c) < 0x20) {
                return Fail(path, lineNumber, "only printable ASCII is allowed in strings");
            }
            if (c == '\\') {
                const char next = i + 1 < code.size() ? code[i + 1] : '\0';
                switch (next) {
                case 'n': text->push_back('\n'); break;
                case 't': text->push_back('\t'); break;
                case '\\': text->push_back('\\'); break;
                case '"': text->push_back('"'); break;
                default: return Fail(path, lineNumber, std::string("unknown escape \\") + next);
                }
                i += 2;
                continue;
            }
            text->push_back(c);
            ++i;
        }
    }

    // Held by reference, so the caller's reader must live as long as this object.
    const ScriptFileReader& read_;
    TokenStream* out_;
    std::string* error_;
    // Entries are never removed or changed, so a definition holds from its line to the end of the
    // run, across files.
    std::map<std::string, std::vector<Token>> macros_;
    std::map<std::string, unsigned long long> sizes_;  // what Measure found since the last #define
    size_t expandedText_ = 0;                          // what Spend has counted
    int filesIncluded_ = 0;                            // includes followed, repeats counted
    unsigned long long textIncluded_ = 0;              // their bytes
};

}  // namespace

bool TokenizeResourceScript(const std::string& text, const std::string& path, TokenStream* stream,
                            std::string* error, const ScriptFileReader& read) {
    // Room for a token every two bytes of the script, no more than the limit lets through,
    // spares most of the copies a growing vector makes.
    stream->tokens.reserve(std::min<size_t>(text.size(), MAX_EXPANDED_TEXT) / 2 + 1);
    Preprocessor preprocessor(read, stream, error);
    // Tokens are appended to what the stream already holds. Depth 0 marks the top script, which
    // does not count as an included file.
    return preprocessor.Run(text, path, 0);
}

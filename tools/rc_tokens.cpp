// rc_tokens.cpp -- comments, includes and defines of the resource script, and its tokens
#include "tools/rc_tokens.h"

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

// The slash stays in the result, so a file name can be appended directly: "res/main.rc" gives
// "res/". A bare "main.rc" gives an empty string, which leaves the appended name relative to the
// working directory.
std::string FolderOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// Every failure returns false before *text is assigned, so the caller's string changes only on
// success.
bool ReadWholeFile(const std::string& path, std::string* text) {
    // Only a regular file of a sane size: a device or a pipe named by an include (/dev/zero,
    // a terminal) would otherwise be read without end.
    std::error_code failed;
    // The error_code overloads report a missing or unreadable path through `failed` instead of
    // throwing. status() follows symbolic links, so a link to a regular file is accepted and a
    // link to a device is not.
    const std::filesystem::file_status status = std::filesystem::status(path, failed);
    if (failed || !std::filesystem::is_regular_file(status)) return false;
    const std::uintmax_t size = std::filesystem::file_size(path, failed);
    if (failed || size > MAX_SCRIPT_FILE_BYTES) return false;
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream buffer;
    // An empty file inserts no characters and sets the fail bit of `buffer`, not of `in`. Nothing
    // tests it, so an empty file reads successfully as empty text.
    buffer << in.rdbuf();
    *text = buffer.str();
    return true;
}

namespace {

// Counts names replaced inside names, not tokens. The name written in the script is depth 0 and
// depth 32 is still expanded, so the error comes at depth 33.
constexpr int MAX_EXPANSION_DEPTH = 32;

bool IsNameStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool IsNameChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// Turns script files into one token stream: comments dropped, includes followed, defined
// names replaced by their tokens.
class Preprocessor {
public:
    // Both arguments are kept by reference or pointer, not copied, so the reader and the error
    // string must outlive this object.
    Preprocessor(const ScriptFileReader& read, std::string* error) : read_(read), error_(error) {}

    // Handles one file and calls itself through Include for nested ones. Tokens, definitions and
    // the size counters belong to the object and carry across files, while the comment state and
    // line number are local to each file.
    bool Run(const std::string& text, const std::string& path, int depth) {
        // All tokens of this file share this one path string, so they can name their origin after
        // Run returns without each holding a copy.
        const std::shared_ptr<const std::string> file = std::make_shared<const std::string>(path);
        bool inComment = false;
        int lineNumber = 0;
        size_t start = 0;
        // With <= the text after the last newline is handled too, even when it is empty. "a\n"
        // therefore gives two lines, "a" and "", and an empty file gives one.
        while (start <= text.size()) {
            size_t end = text.find('\n', start);
            if (end == std::string::npos) end = text.size();
            std::string line = text.substr(start, end - start);
            // Drops the carriage return of a CRLF line end, which Tokenize would otherwise refuse
            // as an unexpected byte.
            if (!line.empty() && line.back() == '\r') line.pop_back();
            ++lineNumber;
            std::string code;
            if (!StripComments(line, &inComment, &code, path, lineNumber)) return false;
            if (!HandleLine(code, file, lineNumber, depth)) return false;
            start = end + 1;
        }
        // A comment must close in the file that opened it; it cannot run on from an included file
        // into the one that includes it.
        if (inComment) return Fail(path, lineNumber, "comment not closed before the end of the file");
        return true;
    }

    std::vector<Token> tokens;

private:
    bool Fail(const std::string& path, int line, const std::string& what) {
        *error_ = path + ":" + std::to_string(line) + ": " + what;
        return false;
    }

    // Removes // and /* */ comments outside strings; a block comment may span lines.
    bool StripComments(const std::string& line, bool* inComment, std::string* code,
                       const std::string& path, int lineNumber) {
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
                // Copies the escape as a pair, so the quote in \" does not end the string. The
                // escape is only decoded later, in ParseString.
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
        // Unlike a block comment, the string state starts afresh on each line, so a string cannot
        // continue on the next one.
        if (inString) return Fail(path, lineNumber, "string not closed on its line");
        return true;
    }

    bool HandleLine(const std::string& code, const std::shared_ptr<const std::string>& file, int lineNumber,
                    int depth) {
        const std::string& path = *file;
        // Comments are already gone here, so a directive may follow a comment on its line. A #
        // further along the line is no directive, and Tokenize refuses it.
        size_t first = code.find_first_not_of(" \t");
        if (first == std::string::npos) return true;
        if (code[first] != '#') return Tokenize(code, file, lineNumber, 0, &tokens);

        // For a lone # this is npos. The scan below then stops at once, the directive is empty and
        // the line is refused as unsupported.
        size_t pos = code.find_first_not_of(" \t", first + 1);
        size_t wordEnd = pos;
        while (wordEnd < code.size() && IsNameChar(code[wordEnd])) ++wordEnd;
        const std::string directive = pos == std::string::npos ? "" : code.substr(pos, wordEnd - pos);
        const std::string rest = wordEnd < code.size() ? code.substr(wordEnd) : std::string();
        if (directive == "pragma") return true;
        if (directive == "include") return Include(rest, path, lineNumber, depth);
        if (directive == "define") return Define(rest, file, lineNumber);
        // Conditionals such as #ifdef end the run here rather than being skipped, because skipping
        // them would let both branches into the stream.
        return Fail(path, lineNumber, "unsupported directive #" + directive);
    }

    bool Include(const std::string& rest, const std::string& path, int lineNumber, int depth) {
        const size_t open = rest.find('"');
        // The npos of a missing opening quote is passed on as `close`, so the single test below
        // covers both missing quotes. The form with angle brackets is refused as well.
        const size_t close = open == std::string::npos ? open : rest.find('"', open + 1);
        if (close == std::string::npos || rest.find_first_not_of(" \t", close + 1) != std::string::npos ||
            rest.find_first_not_of(" \t") != open) {
            return Fail(path, lineNumber, "#include needs one quoted file name");
        }
        const std::string name = rest.substr(open + 1, close - open - 1);
        // A relative name is looked up beside the including file, not in the working directory:
        // "defs.h" included from "res/main.rc" is read as "res/defs.h".
        const std::string included = name.size() && name[0] == '/' ? name : FolderOf(path) + name;
        // The top script has depth 0. This check ends a file that includes itself, directly or
        // through others.
        if (depth + 1 > MAX_INCLUDE_DEPTH) {
            return Fail(path, lineNumber, "includes nest deeper than " + std::to_string(MAX_INCLUDE_DEPTH));
        }
        // The depth limit alone does not bound the work: if each file includes two more, the count
        // doubles at every level. Repeats therefore count here as new files.
        if (++filesIncluded_ > MAX_INCLUDED_FILES) {
            return Fail(path, lineNumber, "more than " + std::to_string(MAX_INCLUDED_FILES) + " files included");
        }
        std::string text;
        // A reader given by the caller replaces the disk entirely; ReadWholeFile, with its own
        // size limit, is used only when there is none.
        if (!(read_ ? read_(included, &text) : ReadWholeFile(included, &text))) {
            return Fail(path, lineNumber, "cannot read " + included);
        }
        textIncluded_ += text.size();
        if (textIncluded_ > MAX_INCLUDED_TEXT) {
            return Fail(path, lineNumber, "the included files pass " + std::to_string(MAX_INCLUDED_TEXT >> 20) +
                                              " MiB in all");
        }
        // Runs before the rest of the including file, so the included tokens land at the place of
        // the #include and its definitions hold for the lines after it.
        return Run(text, included, depth + 1);
    }

    bool Define(const std::string& rest, const std::shared_ptr<const std::string>& file, int lineNumber) {
        const std::string& path = *file;
        size_t pos = rest.find_first_not_of(" \t");
        if (pos == std::string::npos || !IsNameStart(rest[pos])) {
            return Fail(path, lineNumber, "#define needs a name");
        }
        size_t end = pos;
        while (end < rest.size() && IsNameChar(rest[end])) ++end;
        const std::string name = rest.substr(pos, end - pos);
        // Only a parenthesis directly after the name means parameters. "#define A (1)" has a space
        // there and defines A as the three tokens ( 1 ).
        if (end < rest.size() && rest[end] == '(') {
            return Fail(path, lineNumber, "#define " + name + ": macros with parameters are not supported");
        }
        std::vector<Token> body;
        // Names already defined are replaced now, and the others stay as names that are looked up
        // again at each use. The new name is not yet in macros_, so "#define A A" stores the name
        // A and fails only when A is used.
        if (!Tokenize(rest.substr(end), file, lineNumber, 0, &body)) return false;
        // A repeat is refused even with the same body, so a file with definitions can be included
        // only once.
        if (macros_.count(name)) return Fail(path, lineNumber, name + " is defined twice");
        macros_[name] = body;
        return true;
    }

    // Every token made (in the stream or in a definition) and every name replaced costs its
    // text and one byte more, so that names that expand to nothing are bounded too.
    bool Spend(size_t bytes, const std::string& path, int lineNumber) {
        // The extra byte is what bounds empty definitions: replacing an 8-letter name that expands
        // to nothing still costs 9.
        expandedText_ += bytes + 1;
        if (expandedText_ <= MAX_EXPANDED_TEXT) return true;
        return Fail(path, lineNumber, "the script passes " + std::to_string(MAX_EXPANDED_TEXT >> 20) +
                                          " MiB of text once its names are expanded");
    }

    // Tokens enter a list only through here, which is what makes the limit in Spend hold for the
    // stream and for definitions alike.
    bool Emit(const Token& token, std::vector<Token>* out) {
        if (!Spend(token.text.size(), *token.file, token.line)) return false;
        out->push_back(token);
        return true;
    }

    // Appends to *out, which is either the stream or the body of a definition. `depth` is 0 for
    // text from a line and grows by one for each name expanded inside another.
    bool Tokenize(const std::string& code, const std::shared_ptr<const std::string>& file, int lineNumber,
                  int depth, std::vector<Token>* out) {
        const std::string& path = *file;
        size_t i = 0;
        while (i < code.size()) {
            const char c = code[i];
            Token token;
            token.file = file;
            token.line = lineNumber;
            if (c == ' ' || c == '\t') {
                ++i;
                continue;
            }
            if (std::isdigit(static_cast<unsigned char>(c))) {
                // Takes letters along with the digits, so 12ab is reported as one bad number
                // instead of being split into 12 and ab.
                size_t end = i;
                while (end < code.size() && IsNameChar(code[end])) ++end;
                std::string digits = code.substr(i, end - i);
                if (!ParseNumber(digits, &token.value)) {
                    return Fail(path, lineNumber, "bad number " + digits);
                }
                token.kind = TokenKind::Number;
                token.text = digits;
                if (!Emit(token, out)) return false;
                i = end;
            } else if (IsNameStart(c)) {
                size_t end = i;
                while (end < code.size() && IsNameChar(code[end])) ++end;
                token.kind = TokenKind::Name;
                token.text = code.substr(i, end - i);
                i = end;
                auto macro = macros_.find(token.text);
                if (macro == macros_.end()) {
                    if (!Emit(token, out)) return false;
                    continue;
                }
                // Ends definitions that lead back to themselves, such as A as B and B as A.
                if (depth > MAX_EXPANSION_DEPTH) return Fail(path, lineNumber, token.text + " expands without end");
                if (!Spend(token.text.size(), path, lineNumber)) return false;
                // Works on a copy because the place is rewritten to that of the use, so later
                // errors point there and the stored body stays unchanged.
                for (Token replacement : macro->second) {
                    replacement.file = file;
                    replacement.line = lineNumber;
                    // Catches names defined after this body was stored: with "#define A B"
                    // followed by "#define B 5", A gives 5. A string that spells a defined name is
                    // left alone because its kind differs.
                    if (replacement.kind == TokenKind::Name && macros_.count(replacement.text)) {
                        if (!Tokenize(replacement.text, file, lineNumber, depth + 1, out)) return false;
                    } else if (!Emit(replacement, out)) {
                        return false;
                    }
                }
            } else if (c == '"') {
                if (!ParseString(code, &i, &token.text, path, lineNumber)) return false;
                token.kind = TokenKind::String;
                if (!Emit(token, out)) return false;
            } else if (std::string(",|+-~(){}").find(c) != std::string::npos) {
                token.kind = TokenKind::Punct;
                token.text = std::string(1, c);
                if (!Emit(token, out)) return false;
                ++i;
            } else {
                char shown[32];
                std::snprintf(shown, sizeof shown, std::isprint(static_cast<unsigned char>(c)) ? "'%c'" : "byte 0x%02x",
                              static_cast<unsigned char>(c));
                return Fail(path, lineNumber, std::string("unexpected ") + shown);
            }
        }
        return true;
    }

    // Decimal or 0x hexadecimal, with an optional L or U suffix as resource scripts allow.
    static bool ParseNumber(std::string digits, int64_t* value) {
        // Removes any run of suffix letters, so 10UL and 10L both give 10. The token's text keeps
        // the suffix.
        while (!digits.empty() && (digits.back() == 'L' || digits.back() == 'l' || digits.back() == 'U' ||
                                   digits.back() == 'u')) {
            digits.pop_back();
        }
        int base = 10;
        size_t i = 0;
        // Needs at least one digit after the prefix; a bare 0x is read as decimal and fails at the
        // x. A leading zero does not mean octal: 010 is ten.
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
            // Checked after every digit, so `result` is at most 0xFFFFFFFF before the next
            // multiplication and the 64-bit value cannot overflow. 4294967295 passes and
            // 4294967296 is refused.
            if (result > 0xFFFFFFFFLL) return false;
        }
        *value = result;
        return true;
    }

    // On entry *pos is at the opening quote; on success it is just past the closing one. The text
    // gets the decoded characters without the quotes.
    bool ParseString(const std::string& code, size_t* pos, std::string* text, const std::string& path,
                     int lineNumber) {
        size_t i = *pos + 1;
        while (true) {
            if (i >= code.size()) return Fail(path, lineNumber, "string not closed on its line");
            const char c = code[i];
            if (c == '"') {
                // Has to be tested before the string is taken as closed: "a""b" is one string
                // holding a"b.
                if (i + 1 < code.size() && code[i + 1] == '"') {
                    text->push_back('"');
                    i += 2;
                    continue;
                }
                *pos = i + 1;
                return true;
            }
            // The casts matter where char is signed, since bytes from 0x80 up would then be
            // negative. A raw tab is refused too and has to be written as \t.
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

    const ScriptFileReader& read_;
    std::string* error_;
    // Filled by Define in script order and never reduced, so a name applies from its definition to
    // the end of the run, across files.
    std::map<std::string, std::vector<Token>> macros_;
    size_t expandedText_ = 0;           // what Spend has counted
    int filesIncluded_ = 0;             // includes followed, repeats counted
    unsigned long long textIncluded_ = 0;  // their bytes
};

}  // namespace

bool TokenizeResourceScript(const std::string& text, const std::string& path, std::vector<Token>* tokens,
                            std::string* error, const ScriptFileReader& read) {
    Preprocessor preprocessor(read, error);
    // On failure *tokens keeps what it held before, and only *error is set.
    if (!preprocessor.Run(text, path, 0)) return false;
    *tokens = std::move(preprocessor.tokens);
    return true;
}

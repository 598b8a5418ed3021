// rc_script.cpp -- tokenizer, preprocessor and parser of the program's resource script
#include "tools/rc_script.h"

#include <cctype>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>

namespace {

// Turns a resource script into a list of icons and dialogs, or stops at the first error with a
// message. The preprocessor runs to the end first: it cuts the text into lines, drops comments,
// obeys directives and flattens includes and defined names into one vector of tokens. The parser
// then walks that vector by recursive descent, with one token of lookahead and no backing up.
// Methods that can fail set the shared error string and return false, and their callers pass the
// false straight up. The result reaches the caller only after both passes have succeeded.
enum class TokenKind { Name, Number, String, Punct, End };

// A default token has kind End, which is what the parser hands out past the last real token. For a
// token that came from a defined name, file and line give the place of use, not the #define.
struct Token {
    TokenKind kind = TokenKind::End;
    std::string text;   // the name, the punctuation, or the string's decoded contents
    int64_t value = 0;  // numbers only
    std::string file;
    int line = 0;
};

constexpr uint32_t WS_CHILD_VISIBLE = 0x50000000;  // every control is a visible child
// The outermost script has depth 0, so 16 nested includes pass and the 17th is refused. This is
// what stops a file that includes itself.
constexpr int MAX_INCLUDE_DEPTH = 16;
constexpr int MAX_EXPANSION_DEPTH = 32;

// Keeps the slash, so a file name can be appended directly: "res/app.rc" gives "res/". A bare
// "app.rc" gives an empty string, which leaves the appended name relative to the current
// directory.
std::string FolderOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// Reads in binary, so line endings arrive unchanged; Run strips the '\r' itself. The output is
// left alone when the file cannot be opened.
bool ReadWholeFile(const std::string& path, std::string* text) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream buffer;
    buffer << in.rdbuf();
    *text = buffer.str();
    return true;
}

// The cast matters: the ctype functions are undefined for negative values, which a plain char
// above 0x7F can be.
bool IsNameStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool IsNameChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// Turns script files into one token stream: comments dropped, includes followed, defined
// names replaced by their tokens.
class Preprocessor {
public:
    explicit Preprocessor(std::string* error) : error_(error) {}

    // Include calls this again for a nested file. Tokens and macros are members, so an included
    // file's tokens land at the point of the #include and its names stay defined for the lines
    // after it. The comment state is local, so a block comment cannot run from one file into
    // another.
    bool Run(const std::string& text, const std::string& path, int depth) {
        if (depth > MAX_INCLUDE_DEPTH) return Fail(path, 1, "includes nest too deeply");
        bool inComment = false;
        int lineNumber = 0;
        size_t start = 0;
        // The test is <= so that a last line without a newline is still handled. Text that ends in
        // a newline yields one more, empty line, which adds no tokens; start then passes the size
        // and the loop ends.
        while (start <= text.size()) {
            size_t end = text.find('\n', start);
            if (end == std::string::npos) end = text.size();
            std::string line = text.substr(start, end - start);
            if (!line.empty() && line.back() == '\r') line.pop_back();
            ++lineNumber;
            std::string code;
            if (!StripComments(line, &inComment, &code, path, lineNumber)) return false;
            if (!HandleLine(code, path, lineNumber, depth)) return false;
            start = end + 1;
        }
        if (inComment) return Fail(path, lineNumber, "comment not closed before the end of the file");
        return true;
    }

    // In reading order across all included files. Complete only when the outermost Run has
    // returned true.
    std::vector<Token> tokens;

private:
    bool Fail(const std::string& path, int line, const std::string& what) {
        *error_ = path + ":" + std::to_string(line) + ": " + what;
        return false;
    }

    // Removes // and /* */ comments outside strings; a block comment may span lines.
    bool StripComments(const std::string& line, bool* inComment, std::string* code,
                       const std::string& path, int lineNumber) {
        // Starts false for each line, so unlike a block comment a string cannot continue on the
        // next line.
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
                // An escape is copied as a pair, so the quote in \" does not end the string here.
                // Decoding is left to ParseString.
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

    // Takes one line with its comments already removed. A '#' starts a directive only as the first
    // character that is not a blank; any other line goes to the tokenizer and adds to the main
    // stream.
    bool HandleLine(const std::string& code, const std::string& path, int lineNumber, int depth) {
        size_t first = code.find_first_not_of(" \t");
        if (first == std::string::npos) return true;
        if (code[first] != '#') return Tokenize(code, path, lineNumber, 0, &tokens);

        // Blanks may stand between '#' and the word. For a lone '#' both positions are npos, the
        // scan below stops at once, and the line is refused as a directive with an empty name.
        size_t pos = code.find_first_not_of(" \t", first + 1);
        size_t wordEnd = pos;
        while (wordEnd < code.size() && IsNameChar(code[wordEnd])) ++wordEnd;
        const std::string directive = pos == std::string::npos ? "" : code.substr(pos, wordEnd - pos);
        const std::string rest = wordEnd < code.size() ? code.substr(wordEnd) : std::string();
        if (directive == "pragma") return true;
        if (directive == "include") return Include(rest, path, lineNumber, depth);
        if (directive == "define") return Define(rest, path, lineNumber);
        return Fail(path, lineNumber, "unsupported directive #" + directive);
    }

    bool Include(const std::string& rest, const std::string& path, int lineNumber, int depth) {
        const size_t open = rest.find('"');
        // A missing opening quote makes this npos as well, so the test of close below covers both
        // quotes.
        const size_t close = open == std::string::npos ? open : rest.find('"', open + 1);
        if (close == std::string::npos || rest.find_first_not_of(" \t", close + 1) != std::string::npos ||
            rest.find_first_not_of(" \t") != open) {
            return Fail(path, lineNumber, "#include needs one quoted file name");
        }
        const std::string name = rest.substr(open + 1, close - open - 1);
        // Relative names start from the folder of the including file, not the current directory:
        // "ids.h" included by "res/app.rc" is read from "res/ids.h".
        const std::string included = name.size() && name[0] == '/' ? name : FolderOf(path) + name;
        std::string text;
        if (!ReadWholeFile(included, &text)) return Fail(path, lineNumber, "cannot read " + included);
        return Run(text, included, depth + 1);
    }

    // Stores the name's replacement as tokens, not text. The body may be empty, in which case the
    // name vanishes where it is used.
    bool Define(const std::string& rest, const std::string& path, int lineNumber) {
        size_t pos = rest.find_first_not_of(" \t");
        if (pos == std::string::npos || !IsNameStart(rest[pos])) {
            return Fail(path, lineNumber, "#define needs a name");
        }
        size_t end = pos;
        while (end < rest.size() && IsNameChar(rest[end])) ++end;
        const std::string name = rest.substr(pos, end - pos);
        // The parenthesis must touch the name to count as a parameter list. "#define X (1)" passes
        // and has the body ( 1 ).
        if (end < rest.size() && rest[end] == '(') {
            return Fail(path, lineNumber, "#define " + name + ": macros with parameters are not supported");
        }
        std::vector<Token> body;
        // Names defined earlier are expanded now; names not yet defined stay as names in the body
        // and are looked up again at each use. The new name is not stored yet, so its own
        // appearance in the body also stays as it is.
        if (!Tokenize(rest.substr(end), path, lineNumber, 0, &body)) return false;
        if (macros_.count(name)) return Fail(path, lineNumber, name + " is defined twice");
        macros_[name] = body;
        return true;
    }

    // Appends to out, which is the main stream for script lines and a separate body for #define.
    // The depth counts nested expansions and starts at 0. Tokens already appended stay there when
    // a later character fails.
    bool Tokenize(const std::string& code, const std::string& path, int lineNumber, int depth,
                  std::vector<Token>* out) {
        size_t i = 0;
        while (i < code.size()) {
            const char c = code[i];
            Token token;
            token.file = path;
            token.line = lineNumber;
            if (c == ' ' || c == '\t') {
                ++i;
                continue;
            }
            if (std::isdigit(static_cast<unsigned char>(c))) {
                // Takes letters along with the digits, so "12ab" is refused as one bad number and
                // not split into 12 and ab.
                size_t end = i;
                while (end < code.size() && IsNameChar(code[end])) ++end;
                std::string digits = code.substr(i, end - i);
                if (!ParseNumber(digits, &token.value)) {
                    return Fail(path, lineNumber, "bad number " + digits);
                }
                token.kind = TokenKind::Number;
                token.text = digits;
                out->push_back(token);
                i = end;
            } else if (IsNameStart(c)) {
                size_t end = i;
                while (end < code.size() && IsNameChar(code[end])) ++end;
                token.kind = TokenKind::Name;
                token.text = code.substr(i, end - i);
                i = end;
                auto macro = macros_.find(token.text);
                if (macro == macros_.end()) {
                    out->push_back(token);
                    continue;
                }
                // Catches a name that leads back to itself, such as "#define A A". Each round goes
                // one level deeper until the limit stops it.
                if (depth > MAX_EXPANSION_DEPTH) return Fail(path, lineNumber, token.text + " expands without end");
                for (Token replacement : macro->second) {
                    // Errors in the parser should point at the line that used the name. Icon also
                    // takes its base folder from this file.
                    replacement.file = path;
                    replacement.line = lineNumber;
                    // A name in the body that has been defined by now is sent through the
                    // tokenizer again, which resolves chains: with B defined as A and later A as
                    // 5, B gives 5.
                    if (replacement.kind == TokenKind::Name && macros_.count(replacement.text)) {
                        if (!Tokenize(replacement.text, path, lineNumber, depth + 1, out)) return false;
                    } else {
                        out->push_back(replacement);
                    }
                }
            } else if (c == '"') {
                if (!ParseString(code, &i, &token.text, path, lineNumber)) return false;
                token.kind = TokenKind::String;
                out->push_back(token);
            } else if (std::string(",|+-~(){}").find(c) != std::string::npos) {
                token.kind = TokenKind::Punct;
                token.text = std::string(1, c);
                out->push_back(token);
                ++i;
            } else {
                char shown[32];
                // The cast keeps a high byte to two digits: 0xC3 is shown as "byte 0xc3", without
                // sign extension.
                std::snprintf(shown, sizeof shown, std::isprint(static_cast<unsigned char>(c)) ? "'%c'" : "byte 0x%02x",
                              static_cast<unsigned char>(c));
                return Fail(path, lineNumber, std::string("unexpected ") + shown);
            }
        }
        return true;
    }

    // Decimal or 0x hexadecimal, with an optional L or U suffix as resource scripts allow.
    static bool ParseNumber(std::string digits, int64_t* value) {
        // Takes off any run of suffix letters, so "10UL" is 10. Neither letter is a hexadecimal
        // digit, so no hex value is cut short.
        while (!digits.empty() && (digits.back() == 'L' || digits.back() == 'l' || digits.back() == 'U' ||
                                   digits.back() == 'u')) {
            digits.pop_back();
        }
        int base = 10;
        size_t i = 0;
        // A bare "0x" is too short for this test, is read as decimal and fails at the 'x'. A
        // leading zero does not mean octal: "010" is ten.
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
            // For "0x1F" this gives 1, then 1 * 16 + 15 = 31. The limit is tested after every
            // digit, so the 64-bit result cannot overflow however long the number is.
            result = result * base + digit;
            if (result > 0xFFFFFFFFLL) return false;
        }
        *value = result;
        return true;
    }

    // Expects *pos on the opening quote and leaves it just past the closing one. The decoded
    // characters are appended to text: "a""b" becomes a"b. On failure *pos does not move.
    bool ParseString(const std::string& code, size_t* pos, std::string* text, const std::string& path,
                     int lineNumber) {
        size_t i = *pos + 1;
        while (true) {
            if (i >= code.size()) return Fail(path, lineNumber, "string not closed on its line");
            const char c = code[i];
            if (c == '"') {
                if (i + 1 < code.size() && code[i + 1] == '"') {
                    text->push_back('"');
                    i += 2;
                    continue;
                }
                *pos = i + 1;
                return true;
            }
            // A raw tab is refused here too; it has to be written as \t.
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

    std::string* error_;
    std::map<std::string, std::vector<Token>> macros_;
};

// What a control keyword means: its class, whether it takes a caption first, and the
// style it has when none is written.
struct ControlKeyword {
    const char* keyword;
    uint16_t classOrdinal;
    const char* className;
    bool hasText;
    uint32_t defaultStyle;
};

// The style serves twice: it applies when the script writes none, and a written style must contain
// all its bits. For example, 0x50010003 is the visible child bits 0x50000000, plus WS_TABSTOP
// 0x00010000, plus 3 for the check box type.
constexpr ControlKeyword CONTROL_KEYWORDS[] = {
    {"GROUPBOX", 0x0080, "BUTTON", true, 0x50000007},      // BS_GROUPBOX
    {"PUSHBUTTON", 0x0080, "BUTTON", true, 0x50010000},    // BS_PUSHBUTTON | WS_TABSTOP
    {"AUTOCHECKBOX", 0x0080, "BUTTON", true, 0x50010003},  // BS_AUTOCHECKBOX | WS_TABSTOP
    {"LTEXT", 0x0082, "STATIC", true, 0x50020000},         // SS_LEFT | WS_GROUP
    {"COMBOBOX", 0x0085, "COMBOBOX", false, 0x50010001},   // CBS_SIMPLE | WS_TABSTOP
    {"EDITTEXT", 0x0081, "EDIT", false, 0x50810000},       // ES_LEFT | WS_BORDER | WS_TABSTOP
};

// Gives CONTROL statements the ordinal for a class written by name. A class that is not listed
// keeps its name and the ordinal a new ScriptItem starts with.
struct KnownClass {
    const char* name;
    uint16_t ordinal;
};
constexpr KnownClass KNOWN_CLASSES[] = {
    {"BUTTON", 0x0080}, {"EDIT", 0x0081}, {"STATIC", 0x0082},
    {"LISTBOX", 0x0083}, {"SCROLLBAR", 0x0084}, {"COMBOBOX", 0x0085},
};

std::string Upper(std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// Keeps a reference to the token vector, which must outlive the parser and stay unchanged: the
// methods hold references to tokens while they read on. Keywords are matched in upper case
// exactly.
class Parser {
public:
    Parser(const std::vector<Token>& tokens, const std::string& path, std::string* error)
        : tokens_(tokens), path_(path), error_(error) {}

    // Reads statements of the form number, keyword, rest until the tokens run out; an empty script
    // succeeds with nothing added. On failure out may already hold earlier statements, so the
    // caller passes a scratch object.
    bool Run(ResourceScript* out) {
        while (Peek().kind != TokenKind::End) {
            const Token& start = Peek();
            int64_t id;
            // The number may be an expression. In "100 + 1 ICON" the name ICON is no operator, so
            // the expression ends there with 101.
            if (!Expression(&id, "a resource number")) return false;
            // Tested while still 64 bits wide, so a large value is reported and not cut down by
            // the cast.
            if (id < 1 || id > 0xFFFF) return FailAt(start, "resource number " + std::to_string(id) + " is not 1..65535");
            const Token& kind = Next();
            if (IsName(kind, "ICON")) {
                if (!Icon(static_cast<int32_t>(id), out)) return false;
            } else if (IsName(kind, "DIALOGEX")) {
                if (!Dialog(static_cast<int32_t>(id), start, out)) return false;
            } else {
                return FailAt(kind, "expected ICON or DIALOGEX, found " + Describe(kind));
            }
        }
        return true;
    }

private:
    // Past the last token both Peek and Next return end_, and the position stays put. Callers can
    // therefore look ahead without testing for the end.
    const Token& Peek() const { return pos_ < tokens_.size() ? tokens_[pos_] : end_; }
    const Token& Next() { return pos_ < tokens_.size() ? tokens_[pos_++] : end_; }

    static bool IsName(const Token& token, const char* name) {
        return token.kind == TokenKind::Name && token.text == name;
    }
    static bool IsPunct(const Token& token, const char* punct) {
        return token.kind == TokenKind::Punct && token.text == punct;
    }

    std::string Describe(const Token& token) const {
        switch (token.kind) {
            case TokenKind::End: return "the end of the file";
            case TokenKind::String: return "a string";
            case TokenKind::Number: return token.text;
            default: return "'" + token.text + "'";
        }
    }

    // end_ carries no file or line, so an error at the end is reported with the script's own path
    // and the line of the last token.
    bool FailAt(const Token& token, const std::string& what) {
        const std::string file = token.kind == TokenKind::End ? path_ : token.file;
        const int line = token.kind == TokenKind::End ? LastLine() : token.line;
        *error_ = file + ":" + std::to_string(line) + ": " + what;
        return false;
    }
    int LastLine() const { return tokens_.empty() ? 1 : tokens_.back().line; }

    bool Comma() {
        const Token& token = Next();
        if (!IsPunct(token, ",")) return FailAt(token, "expected ',', found " + Describe(token));
        return true;
    }

    // Accepts signed and unsigned 32-bit values alike, from -2147483648 to 4294967295, so both -1
    // and 0xFFFFFFFF may be written.
    static bool InRange(int64_t value) { return value <= 0xFFFFFFFFLL && value >= -0x80000000LL; }

    // a | b | c, a + b, a - b; unary -, ~ and parentheses; numbers only.
    bool Expression(int64_t* value, const char* what) {
        const Token& start = Peek();
        if (!Unary(value, what)) return false;
        // The three operators have equal rank and group from the left, unlike in C: 1 | 1 + 1 is
        // (1 | 1) + 1 = 2, where C gives 3.
        while (IsPunct(Peek(), "|") || IsPunct(Peek(), "+") || IsPunct(Peek(), "-")) {
            const char op = Next().text[0];
            int64_t right;
            if (!Unary(&right, what)) return false;
            // Works on the 32-bit patterns, so the result is never negative: -1 | 0 gives
            // 4294967295.
            if (op == '|') *value = static_cast<int64_t>(static_cast<uint32_t>(*value) | static_cast<uint32_t>(right));
            else if (op == '+') *value += right;
            else *value -= right;
            // Stops before the sum can grow further, which keeps the 64-bit arithmetic from
            // overflowing. The test after the loop reports the error.
            if (!InRange(*value)) break;
        }
        if (!InRange(*value)) return FailAt(start, "value out of 32-bit range");
        return true;
    }

    // Reads one operand with its prefixes. A prefix binds to the operand alone, so -5 + 3 is -2;
    // prefixes may be stacked, as in -~5.
    bool Unary(int64_t* value, const char* what) {
        const Token& token = Next();
        if (IsPunct(token, "-")) {
            if (!Unary(value, what)) return false;
            *value = -*value;
            return true;
        }
        if (IsPunct(token, "~")) {
            // The complement is taken in 32 bits and comes back positive: ~0x10 gives 0xFFFFFFEF.
            // So ~0 is 4294967295, not -1, and is too large for a coordinate or a control id.
            if (!Unary(value, what)) return false;
            *value = static_cast<int64_t>(~static_cast<uint32_t>(*value));
            return true;
        }
        if (IsPunct(token, "(")) {
            if (!Expression(value, what)) return false;
            const Token& close = Next();
            if (!IsPunct(close, ")")) return FailAt(close, "expected ')', found " + Describe(close));
            return true;
        }
        if (token.kind == TokenKind::Number) {
            *value = token.value;
            return true;
        }
        // Tested ahead of other names, which would get the less helpful "unknown name" message.
        if (IsName(token, "NOT")) return FailAt(token, "NOT in styles is not supported; write the style in full");
        // Defined names were replaced before parsing, so a name found here has no definition or is
        // a keyword out of place.
        if (token.kind == TokenKind::Name) return FailAt(token, "unknown name " + token.text);
        return FailAt(token, std::string("expected ") + what + ", found " + Describe(token));
    }

    // Refuses values outside the signed 16-bit range instead of wrapping them: 65535 is an error,
    // not -1.
    bool Short(int16_t* out, const char* what) {
        const Token& start = Peek();
        int64_t value;
        if (!Expression(&value, what)) return false;
        if (value < -32768 || value > 32767) {
            return FailAt(start, std::string(what) + " " + std::to_string(value) + " does not fit 16 bits");
        }
        *out = static_cast<int16_t>(value);
        return true;
    }

    // Expression has already held the value to 32 bits, so the cast changes at most its sign: -1
    // becomes 0xFFFFFFFF.
    bool Dword(uint32_t* out, const char* what) {
        int64_t value;
        if (!Expression(&value, what)) return false;
        *out = static_cast<uint32_t>(value);
        return true;
    }

    // Takes exactly one string token. Adjacent strings are not joined; the second one fails
    // whatever check comes next.
    bool String(std::string* out, const char* what) {
        const Token& token = Next();
        if (token.kind != TokenKind::String) {
            return FailAt(token, std::string("expected ") + what + " in quotes, found " + Describe(token));
        }
        *out = token.text;
        return true;
    }

    // The && chain sets the reading order and stops at the first part that fails, leaving that
    // part's message in place.
    bool Rectangle(int16_t* x, int16_t* y, int16_t* cx, int16_t* cy) {
        return Short(x, "x") && Comma() && Short(y, "y") && Comma() && Short(cx, "width") && Comma() &&
               Short(cy, "height");
    }

    bool Icon(int32_t id, ResourceScript* out) {
        const Token& fileToken = Peek();
        ScriptIcon icon;
        icon.id = id;
        if (!String(&icon.path, "the icon's file name")) return false;
        for (const ScriptIcon& other : out->icons) {
            if (other.id == id) return FailAt(fileToken, "icon " + std::to_string(id) + " is defined twice");
        }
        // Relative to the file that holds the statement, which may be an included one: "app.ico"
        // named in "res/app.rc" becomes "res/app.ico".
        if (icon.path.empty() || icon.path[0] != '/') icon.path = FolderOf(fileToken.file) + icon.path;
        out->icons.push_back(icon);
        return true;
    }

    // Reads the rectangle, an optional help id, the header statements and then the controls. Ids
    // are compared with other dialogs only, so an icon and a dialog may share a number.
    bool Dialog(int32_t id, const Token& start, ResourceScript* out) {
        for (const ScriptDialog& other : out->dialogs) {
            if (other.id == id) return FailAt(start, "dialog " + std::to_string(id) + " is defined twice");
        }
        ScriptDialog dialog;
        dialog.id = id;
        if (!Rectangle(&dialog.x, &dialog.y, &dialog.cx, &dialog.cy)) return false;
        if (IsPunct(Peek(), ",")) {
            Next();
            if (!Dword(&dialog.helpId, "a help id")) return false;
        }
        // Header statements may come in any order or be left out. A repeated one replaces the
        // earlier value. The end of the file lands in the last branch, so the loop cannot run on.
        while (true) {
            const Token& word = Next();
            if (IsName(word, "BEGIN") || IsPunct(word, "{")) break;
            if (IsName(word, "STYLE")) {
                if (!Dword(&dialog.style, "a style")) return false;
            } else if (IsName(word, "EXSTYLE")) {
                if (!Dword(&dialog.exStyle, "an extended style")) return false;
            } else if (IsName(word, "CAPTION")) {
                if (!String(&dialog.caption, "the caption")) return false;
            } else if (IsName(word, "FONT")) {
                if (!Font(&dialog)) return false;
            } else {
                return FailAt(word, "expected STYLE, EXSTYLE, CAPTION, FONT or BEGIN, found " + Describe(word));
            }
        }
        while (true) {
            const Token& word = Next();
            if (IsName(word, "END") || IsPunct(word, "}")) break;
            // Without this test the end token would reach Item and give a message that does not
            // name the dialog.
            if (word.kind == TokenKind::End) return FailAt(word, "dialog " + std::to_string(id) + " has no END");
            ScriptItem item;
            if (!Item(word, &item)) return false;
            for (const ScriptItem& other : dialog.items) {
                // -1 may be repeated, for controls that need no id of their own. Other ids, 0
                // included, must be unique within the dialog.
                if (item.id != -1 && other.id == item.id) {
                    return FailAt(word, "control id " + std::to_string(item.id) + " is used twice (first on line " +
                                            std::to_string(other.line) + ")");
                }
            }
            dialog.items.push_back(item);
        }
        // Added only once END has been read, so a dialog that fails halfway is not in the list.
        out->dialogs.push_back(dialog);
        return true;
    }

    // Point size and typeface are required. The other three fields are optional but positional: to
    // give a character set, the weight and italic flag must be written too.
    bool Font(ScriptDialog* dialog) {
        if (!Short(&dialog->pointSize, "a point size") || !Comma() || !String(&dialog->typeface, "the typeface")) {
            return false;
        }
        int64_t values[3] = {0, 0, 1};  // weight, italic, character set
        const char* names[3] = {"a weight", "the italic flag", "a character set"};
        const int64_t limits[3] = {1000, 1, 255};
        // Fields not written keep the defaults above, so a weight of 700 alone gives 700, 0, 1. A
        // comma after the third field is left for Dialog, which refuses it.
        for (int i = 0; i < 3 && IsPunct(Peek(), ","); ++i) {
            Next();
            const Token& at = Peek();
            if (!Expression(&values[i], names[i])) return false;
            // Must come before the casts below, which would silently cut a character set of 256
            // down to 0.
            if (values[i] < 0 || values[i] > limits[i]) {
                return FailAt(at, std::string(names[i]) + " must be 0.." + std::to_string(limits[i]));
            }
        }
        dialog->weight = static_cast<uint16_t>(values[0]);
        dialog->italic = static_cast<uint8_t>(values[1]);
        dialog->charset = static_cast<uint8_t>(values[2]);
        return true;
    }

    // Accepts -1 as such, but not its unsigned form: 0xFFFFFFFF is outside the range and refused.
    bool ControlId(ScriptItem* item) {
        const Token& at = Peek();
        int64_t id;
        if (!Expression(&id, "a control id")) return false;
        if (id < -1 || id > 0xFFFF) return FailAt(at, "control id " + std::to_string(id) + " is not -1..65535");
        item->id = static_cast<int32_t>(id);
        return true;
    }

    // Optional trailing fields: [, exstyle [, help id]], after the style where there is one.
    bool Trailing(ScriptItem* item) {
        if (IsPunct(Peek(), ",")) {
            Next();
            if (!Dword(&item->exStyle, "an extended style")) return false;
            if (IsPunct(Peek(), ",")) {
                Next();
                if (!Dword(&item->helpId, "a help id")) return false;
            }
        }
        // A comma can remain here only after both optional fields were read, so it would begin a
        // third one.
        if (IsPunct(Peek(), ",")) return FailAt(Peek(), "too many fields");
        return true;
    }

    // The caller has already consumed the keyword. CONTROL has its class and style before the
    // rectangle; the short keywords imply the class and take an optional style after the
    // rectangle.
    bool Item(const Token& word, ScriptItem* item) {
        // Dialog quotes this line when a later control repeats the id.
        item->line = word.line;
        if (IsName(word, "CONTROL")) {
            std::string className;
            if (!String(&item->text, "the caption") || !Comma() || !ControlId(item) || !Comma() ||
                !String(&className, "the class name") || !Comma() || !Dword(&item->style, "a style") || !Comma() ||
                !Rectangle(&item->x, &item->y, &item->cx, &item->cy)) {
                return false;
            }
            // Here missing bits are added, so 0x00010000 becomes 0x50010000. The short keywords
            // below refuse such a style instead.
            item->style |= WS_CHILD_VISIBLE;
            // Makes the class lookup ignore case: "Button" finds BUTTON. An unlisted class is
            // stored in upper case as well.
            item->className = Upper(className);
            for (const KnownClass& known : KNOWN_CLASSES) {
                if (item->className == known.name) item->classOrdinal = known.ordinal;
            }
            return Trailing(item);
        }
        for (const ControlKeyword& keyword : CONTROL_KEYWORDS) {
            if (!IsName(word, keyword.keyword)) continue;
            item->classOrdinal = keyword.classOrdinal;
            item->className = keyword.className;
            if (keyword.hasText && !(String(&item->text, "the caption") && Comma())) return false;
            if (!ControlId(item) || !Comma() || !Rectangle(&item->x, &item->y, &item->cx, &item->cy)) return false;
            // Stands when nothing follows the rectangle. An extended style can only follow a
            // written style, since the first extra field is read as the style.
            item->style = keyword.defaultStyle;
            if (IsPunct(Peek(), ",")) {
                Next();
                const Token& at = Peek();
                uint32_t style;
                // For PUSHBUTTON, whose default is 0x50010000, a written 0x50010001 passes, while
                // 0x50000000 lacks WS_TABSTOP and is refused.
                if (!Dword(&style, "a style")) return false;
                // Resource compilers differ in which default bits they add to a written
                // style; a style that holds all of them reads the same everywhere.
                if ((style & keyword.defaultStyle) != keyword.defaultStyle) {
                    char message[160];
                    std::snprintf(message, sizeof message,
                                  "the style of %s must include its default bits 0x%08x (use CONTROL for others)",
                                  keyword.keyword, keyword.defaultStyle);
                    return FailAt(at, message);
                }
                item->style = style;
                return Trailing(item);
            }
            return true;
        }
        return FailAt(word, "expected a control or END, found " + Describe(word));
    }

    const std::vector<Token>& tokens_;
    std::string path_;
    std::string* error_;
    // Moved by Next alone and never backwards.
    size_t pos_ = 0;
    Token end_;
};

}  // namespace

// Preprocesses the whole text before parsing, so a bad character near the end is reported ahead of
// a grammar error near the start. The path is used for messages and as the base for relative
// names; this function does not open it.
bool ParseResourceScript(const std::string& text, const std::string& path, ResourceScript* out,
                         std::string* error) {
    Preprocessor preprocessor(error);
    if (!preprocessor.Run(text, path, 0)) return false;
    // Parsed into a local object, so the caller's *out is untouched on failure.
    ResourceScript script;
    Parser parser(preprocessor.tokens, path, error);
    if (!parser.Run(&script)) return false;
    *out = script;
    return true;
}

// Failure to open the script itself is reported without a line number, as there is no line to
// point to.
bool ParseResourceFile(const std::string& path, ResourceScript* out, std::string* error) {
    std::string text;
    if (!ReadWholeFile(path, &text)) {
        *error = path + ": cannot read the file";
        return false;
    }
    return ParseResourceScript(text, path, out, error);
}

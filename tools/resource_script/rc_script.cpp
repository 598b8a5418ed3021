// rc_script.cpp -- parser of the program's resource script: icons, extended dialogs, versions
#include "tools/resource_script/rc_script.h"

#include <cctype>
#include <cstdio>
#include <map>
#include <set>

#include "tools/resource_script/rc_tokens.h"

namespace {

// Turns the tokens of a resource script into icons and dialogs by recursive descent.
// ParseResourceFile reads the text, ParseResourceScript tokenizes it and runs a Parser, and Run
// hands each numbered resource to Icon, Dialog or SkipVersionInfo. These share one position that
// moves forward only, and they look at most one token ahead. The first error is written by FailAt
// and travels up as false, which ends the parse.
constexpr uint32_t WS_CHILD_VISIBLE = 0x50000000;  // every control is a visible child

// What a control keyword means: its class, whether it takes a caption first, and the
// style it has when none is written.
struct ControlKeyword {
    const char* keyword;
    uint16_t classOrdinal;
    const char* className;
    bool hasText;
    // Also the least that a written style must contain; Item refuses one that lacks any of these
    // bits.
    uint32_t defaultStyle;
};

constexpr ControlKeyword CONTROL_KEYWORDS[] = {
    {"GROUPBOX", 0x0080, "BUTTON", true, 0x50000007},      // BS_GROUPBOX
    {"PUSHBUTTON", 0x0080, "BUTTON", true, 0x50010000},    // BS_PUSHBUTTON | WS_TABSTOP
    {"AUTOCHECKBOX", 0x0080, "BUTTON", true, 0x50010003},  // BS_AUTOCHECKBOX | WS_TABSTOP
    {"LTEXT", 0x0082, "STATIC", true, 0x50020000},         // SS_LEFT | WS_GROUP
    {"COMBOBOX", 0x0085, "COMBOBOX", false, 0x50010001},   // CBS_SIMPLE | WS_TABSTOP
    {"EDITTEXT", 0x0081, "EDIT", false, 0x50810000},       // ES_LEFT | WS_BORDER | WS_TABSTOP
};

// The class names a CONTROL statement can give that also have an ordinal. Item compares them in
// upper case, so the names here must be upper case too.
struct KnownClass {
    const char* name;
    uint16_t ordinal;
};
constexpr KnownClass KNOWN_CLASSES[] = {
    {"BUTTON", 0x0080},  {"EDIT", 0x0081},      {"STATIC", 0x0082},
    {"LISTBOX", 0x0083}, {"SCROLLBAR", 0x0084}, {"COMBOBOX", 0x0085},
};

std::string Upper(std::string text) {
    // toupper is undefined for negative values other than EOF, hence the cast for bytes above
    // 0x7F.
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// Reads one token list once. It holds the list by reference, so the list must outlive the parser
// and stay unchanged: the methods keep references to tokens while they read on.
class Parser {
public:
    Parser(const std::vector<Token>& tokens, const std::string& path, std::string* error)
        : tokens_(tokens), path_(path), error_(error) {}

    bool Run(ResourceScript* out) {
        while (Peek().kind != TokenKind::End) {
            // Kept because Expression moves past it; messages about the number or a repeated id
            // then point at where the resource begins.
            const Token& start = Peek();
            int64_t id;
            if (!Expression(&id, "a resource number")) return false;
            if (id < 1 || id > 0xFFFF)
                return FailAt(start, "resource number " + std::to_string(id) + " is not 1..65535");
            const Token& kind = Next();
            if (IsName(kind, "ICON")) {
                if (!Icon(static_cast<int32_t>(id), out)) return false;
            } else if (IsName(kind, "DIALOGEX")) {
                if (!Dialog(static_cast<int32_t>(id), start, out)) return false;
            } else if (IsName(kind, "VERSIONINFO")) {
                if (!SkipVersionInfo(static_cast<int32_t>(id), start)) return false;
            } else {
                return FailAt(kind,
                              "expected ICON, DIALOGEX or VERSIONINFO, found " + Describe(kind));
            }
        }
        return true;
    }

private:
    // Past the last token, Peek and Next both give end_ and the position stays put, so callers
    // need no bounds check of their own.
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

    // Sets the message as "file:line: what" and returns false, so that callers can return its
    // result directly. The end of the input has no position of its own and is reported under the
    // script's path with the last token's line.
    bool FailAt(const Token& token, const std::string& what) {
        const std::string& file = token.kind == TokenKind::End || !token.file ? path_ : *token.file;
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

    // Accepts the signed and the unsigned 32-bit range together, -2147483648 to 4294967295, since
    // a script may write the same bits either way.
    static bool InRange(int64_t value) { return value <= 0xFFFFFFFFLL && value >= -0x80000000LL; }

    // a | b | c, a + b, a - b; unary -, ~ and parentheses; numbers only.
    bool Expression(int64_t* value, const char* what) {
        // Works strictly from left to right with no precedence among the operators: 1 | 1 + 1 is
        // (1 | 1) + 1 = 2, not 3.
        const Token& start = Peek();
        if (!Unary(value, what)) return false;
        while (IsPunct(Peek(), "|") || IsPunct(Peek(), "+") || IsPunct(Peek(), "-")) {
            const char op = Next().text[0];
            int64_t right;
            if (!Unary(&right, what)) return false;
            // Joined as unsigned 32-bit patterns, so -1 | 0 gives 4294967295 and not -1.
            if (op == '|')
                *value = static_cast<int64_t>(static_cast<uint32_t>(*value) |
                                              static_cast<uint32_t>(right));
            else if (op == '+') *value += right;
            else *value -= right;
            // Each partial result has to fit, not just the last one: 4294967295 + 1 - 1 stops
            // after the addition and is refused. The check after the loop reports it, and also
            // covers a value with no operator.
            if (!InRange(*value)) break;
        }
        if (!InRange(*value)) return FailAt(start, "value out of 32-bit range");
        return true;
    }

    // Reads one operand: a number, or a prefix or parenthesis that Nested completes. Expression,
    // Unary and Nested call one another, and all of that recursion passes through the count below.
    bool Unary(int64_t* value, const char* what) {
        const Token& token = Next();
        if (IsPunct(token, "-") || IsPunct(token, "~") || IsPunct(token, "(")) {
            // Each of these recurses: a bound on them keeps a hostile value off the stack's end.
            if (nesting_ == MAX_NESTING) {
                return FailAt(token, "a value nests deeper than " + std::to_string(MAX_NESTING));
            }
            // Taken back on failure as well as success, so it counts what is open at one time: -1
            // + -2 never raises it above 1, while --1 raises it to 2.
            ++nesting_;
            const bool read = Nested(token, value, what);
            --nesting_;
            return read;
        }
        if (token.kind == TokenKind::Number) {
            *value = token.value;
            return true;
        }
        if (IsName(token, "NOT"))
            return FailAt(token, "NOT in styles is not supported; write the style in full");
        if (token.kind == TokenKind::Name) return FailAt(token, "unknown name " + token.text);
        return FailAt(token, std::string("expected ") + what + ", found " + Describe(token));
    }

    // The rest of a value that starts with '-', '~' or '('.
    bool Nested(const Token& token, int64_t* value, const char* what) {
        if (token.text == "(") {
            if (!Expression(value, what)) return false;
            const Token& close = Next();
            if (!IsPunct(close, ")"))
                return FailAt(close, "expected ')', found " + Describe(close));
            return true;
        }
        // A prefix binds to the next operand alone, so -1 + 2 is 1. The complement is taken in 32
        // bits: ~1 gives 4294967294, not -2. A negation that leaves the range, such as
        // -4294967295, is caught later by Expression.
        if (!Unary(value, what)) return false;
        *value = token.text == "-" ? -*value : static_cast<int64_t>(~static_cast<uint32_t>(*value));
        return true;
    }

    bool Short(int16_t* out, const char* what) {
        const Token& start = Peek();
        int64_t value;
        if (!Expression(&value, what)) return false;
        // Expression lets through all 32-bit values, so 40000 gets this far and is refused here
        // instead of wrapping to -25536.
        if (value < -32768 || value > 32767) {
            return FailAt(
                start, std::string(what) + " " + std::to_string(value) + " does not fit 16 bits");
        }
        *out = static_cast<int16_t>(value);
        return true;
    }

    // Expression has already held the value to 32 bits; the cast only turns a negative one into
    // its bit pattern, so -1 becomes 0xFFFFFFFF.
    bool Dword(uint32_t* out, const char* what) {
        int64_t value;
        if (!Expression(&value, what)) return false;
        *out = static_cast<uint32_t>(value);
        return true;
    }

    bool String(std::string* out, const char* what) {
        const Token& token = Next();
        if (token.kind != TokenKind::String) {
            return FailAt(token,
                          std::string("expected ") + what + " in quotes, found " + Describe(token));
        }
        *out = token.text;
        return true;
    }

    bool Rectangle(int16_t* x, int16_t* y, int16_t* cx, int16_t* cy) {
        return Short(x, "x") && Comma() && Short(y, "y") && Comma() && Short(cx, "width") &&
               Comma() && Short(cy, "height");
    }

    bool Icon(int32_t id, ResourceScript* out) {
        // Looked at before String consumes it, because its file is needed for the path: a relative
        // name is taken from the folder of the file it is written in, which need not be the main
        // script.
        const Token& fileToken = Peek();
        ScriptIcon icon;
        icon.id = id;
        if (!String(&icon.path, "the icon's file name")) return false;
        // Each kind of resource has its own set of ids, so an icon and a dialog may share a
        // number, but two icons may not.
        if (!iconIds_.insert(id).second)
            return FailAt(fileToken, "icon " + std::to_string(id) + " is defined twice");
        if (icon.path.empty() || icon.path[0] != '/')
            icon.path = FolderOf(*fileToken.file) + icon.path;
        out->icons.push_back(icon);
        return true;
    }

    // A file's version resource: the portable build shows no file properties, so its
    // statements and blocks are read past, their BEGIN ... END held to, and nothing is kept.
    bool SkipVersionInfo(int32_t id, const Token& start) {
        if (!versionIds_.insert(id).second)
            return FailAt(start, "version resource " + std::to_string(id) + " is defined twice");
        for (int depth = 0;;) {
            const Token& token = Next();
            // Tested first because Next keeps giving the end token; without this return an
            // unclosed block would loop forever.
            if (token.kind == TokenKind::End)
                return FailAt(token, "version resource " + std::to_string(id) + " has no END");
            if (IsName(token, "BEGIN") || IsPunct(token, "{")) {
                ++depth;
            } else if (IsName(token, "END") || IsPunct(token, "}")) {
                if (depth == 0) return FailAt(token, "END without BEGIN in a version resource");
                // Only the END that matches the outermost BEGIN finishes the resource: BEGIN BEGIN
                // END END takes the depth through 1, 2, 1 and 0. Statements before the first BEGIN
                // are passed over at depth 0.
                if (--depth == 0) return true;
            }
        }
    }

    // Reads the rectangle and an optional help id, then the header statements up to BEGIN, then
    // one control after another up to END. The dialog joins the result only once its END is
    // reached.
    bool Dialog(int32_t id, const Token& start, ResourceScript* out) {
        if (!dialogIds_.insert(id).second)
            return FailAt(start, "dialog " + std::to_string(id) + " is defined twice");
        ScriptDialog dialog;
        dialog.id = id;
        if (!Rectangle(&dialog.x, &dialog.y, &dialog.cx, &dialog.cy)) return false;
        if (IsPunct(Peek(), ",")) {
            Next();
            if (!Dword(&dialog.helpId, "a help id")) return false;
        }
        // The statements may come in any order or be absent, and a repeated one replaces the
        // earlier value. The end of the input needs no test here, as it falls into the last branch
        // and fails.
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
                return FailAt(word, "expected STYLE, EXSTYLE, CAPTION, FONT or BEGIN, found " +
                                        Describe(word));
            }
        }
        std::map<int32_t, int> itemLines;  // control id -> the line of its first use
        while (true) {
            const Token& word = Next();
            if (IsName(word, "END") || IsPunct(word, "}")) break;
            if (word.kind == TokenKind::End)
                return FailAt(word, "dialog " + std::to_string(id) + " has no END");
            ScriptItem item;
            if (!Item(word, &item)) return false;
            // -1 marks a control without an id of its own and may repeat. Any other id must be
            // unique within the dialog, though another dialog may use it again.
            if (item.id != -1) {
                // emplace leaves an existing entry alone, so on a repeat it yields the line of the
                // first use for the message.
                const auto first = itemLines.emplace(item.id, item.line);
                if (!first.second) {
                    return FailAt(word, "control id " + std::to_string(item.id) +
                                            " is used twice (first on line " +
                                            std::to_string(first.first->second) + ")");
                }
            }
            dialog.items.push_back(item);
        }
        out->dialogs.push_back(dialog);
        return true;
    }

    bool Font(ScriptDialog* dialog) {
        if (!Short(&dialog->pointSize, "a point size") || !Comma() ||
            !String(&dialog->typeface, "the typeface")) {
            return false;
        }
        int64_t values[3] = {0, 0, 1};  // weight, italic, character set
        const char* names[3] = {"a weight", "the italic flag", "a character set"};
        const int64_t limits[3] = {1000, 1, 255};
        // The values are positional and stop at the first missing comma: after the typeface, ",
        // 700" sets the weight and leaves italic at 0 and the character set at 1. Italic cannot be
        // given without a weight.
        for (int i = 0; i < 3 && IsPunct(Peek(), ","); ++i) {
            Next();
            const Token& at = Peek();
            if (!Expression(&values[i], names[i])) return false;
            if (values[i] < 0 || values[i] > limits[i]) {
                return FailAt(at,
                              std::string(names[i]) + " must be 0.." + std::to_string(limits[i]));
            }
        }
        // The limits above fit these narrower fields, so the casts lose nothing.
        dialog->weight = static_cast<uint16_t>(values[0]);
        dialog->italic = static_cast<uint8_t>(values[1]);
        dialog->charset = static_cast<uint8_t>(values[2]);
        return true;
    }

    bool ControlId(ScriptItem* item) {
        const Token& at = Peek();
        int64_t id;
        if (!Expression(&id, "a control id")) return false;
        if (id < -1 || id > 0xFFFF)
            return FailAt(at, "control id " + std::to_string(id) + " is not -1..65535");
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
        // A comma here would start a field beyond the help id. Any other token is left unread for
        // Dialog, as the next control or END.
        if (IsPunct(Peek(), ",")) return FailAt(Peek(), "too many fields");
        return true;
    }

    // Reads one control whose first word Dialog has already consumed. CONTROL spells out class and
    // style before the rectangle; the keyword forms take both from the table and allow a style
    // after the rectangle.
    bool Item(const Token& word, ScriptItem* item) {
        item->line = word.line;
        if (IsName(word, "CONTROL")) {
            std::string className;
            if (!String(&item->text, "the caption") || !Comma() || !ControlId(item) || !Comma() ||
                !String(&className, "the class name") || !Comma() ||
                !Dword(&item->style, "a style") || !Comma() ||
                !Rectangle(&item->x, &item->y, &item->cx, &item->cy)) {
                return false;
            }
            // Added to whatever was written, so a style of 0 becomes 0x50000000.
            item->style |= WS_CHILD_VISIBLE;
            item->className = Upper(className);
            // "Button" is upper-cased to BUTTON and gets 0x0080. A class that is not in the table
            // is no error: it keeps its name, and classOrdinal stays as ScriptItem initialised it.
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
            if (!ControlId(item) || !Comma() ||
                !Rectangle(&item->x, &item->y, &item->cx, &item->cy))
                return false;
            // Stands when no style is written. An extended style or help id can only follow a
            // written style, so such a control ends here.
            item->style = keyword.defaultStyle;
            if (IsPunct(Peek(), ",")) {
                Next();
                const Token& at = Peek();
                uint32_t style;
                if (!Dword(&style, "a style")) return false;
                // Resource compilers differ in which default bits they add to a written
                // style; a style that holds all of them reads the same everywhere.
                if ((style & keyword.defaultStyle) != keyword.defaultStyle) {
                    // For LTEXT, with default 0x50020000, a written 0x50020001 is accepted, while
                    // 0x50000000 lacks 0x00020000 and is refused.
                    char message[160];
                    std::snprintf(message, sizeof message,
                                  "the style of %s must include its default bits 0x%08x (use "
                                  "CONTROL for others)",
                                  keyword.keyword, keyword.defaultStyle);
                    return FailAt(at, message);
                }
                // Replaces the default instead of being combined with it; the check above has made
                // sure that no default bit is lost.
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
    size_t pos_ = 0;
    Token end_;
    int nesting_ = 0;  // '(', '-' and '~' being read, one inside the other
    std::set<int32_t> dialogIds_, iconIds_, versionIds_;
};

}  // namespace

bool ParseResourceScript(const std::string& text, const std::string& path, ResourceScript* out,
                         std::string* error, const ScriptFileReader& read) {
    TokenStream stream;
    if (!TokenizeResourceScript(text, path, &stream, error, read)) return false;
    // Filled separately and moved out only after the whole script has parsed, so a failure leaves
    // the caller's *out as it was.
    ResourceScript script;
    Parser parser(stream.tokens, path, error);
    if (!parser.Run(&script)) return false;
    *out = std::move(script);
    return true;
}

bool ParseResourceFile(const std::string& path, ResourceScript* out, std::string* error) {
    std::string text;
    // This failure has no line to name, so the message carries the path alone.
    if (!ReadWholeFile(path, &text)) {
        *error = path + ": cannot read the file";
        return false;
    }
    return ParseResourceScript(text, path, out, error);
}

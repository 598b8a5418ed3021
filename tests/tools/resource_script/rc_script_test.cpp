// rc_script_test.cpp -- the resource-script reader: what it accepts, what it refuses
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "tests/dialog_test_support.h"
#include "tools/resource_script/rc_script.h"

namespace {

// A script and the files it includes or names, the script first.
using ScriptFiles = std::vector<std::pair<std::string, std::string>>;

// Appends `piece` the given number of times; 0 gives empty text. The nesting, include and
// expansion cases are built from it, so their size is the count passed here.
std::string Repeat(const std::string& piece, int times) {
    std::string text;
    for (int i = 0; i < times; ++i) text += piece;
    return text;
}

// A0 is `body`; each A<k> is A<k-1> twice, up to A<top>, which the last lines use: 2^top
// copies of the body, in 2^(top+1) - 1 names replaced. Defined in reverse, each name is
// used before it is defined; a body of nothing makes no text at all, only work.
std::string Doubling(const std::string& body, int top, bool reverse) {
    // lines[k] holds the definition of A<k>, A0 at index 0, so the loop further down can write the
    // same lines forwards or backwards by index alone.
    std::vector<std::string> lines = {"#define A0 " + body + "\n"};
    for (int k = 1; k <= top; ++k)
        lines.push_back("#define A" + std::to_string(k) + " A" + std::to_string(k - 1) + " A" +
                        std::to_string(k - 1) + "\n");
    std::string text;
    // Reversed with top 30, A30 is written first and A0 last, so each name refers to one the
    // reader has not met yet.
    for (int k = 0; k <= top; ++k) text += lines[reverse ? top - k : k];
    return text + "1 DIALOGEX 0, 0, 1, 1\nSTYLE A" + std::to_string(top) + " 0\nBEGIN\nEND\n";
}

// f<k> includes f<k+1> `times` times, from main.rc (f0) to f<last>, which is a comment.
ScriptFiles IncludeChain(int last, int times) {
    // The order matters: callers take files[0] as the script itself. With last = 32 and times = 1
    // there are 33 files, main.rc and f1.h to f32.h, so f32.h sits exactly 32 includes deep.
    ScriptFiles files;
    // Appended, not added up: GCC 12 warns falsely (-Wrestrict) on "f" + std::to_string(k).
    const auto name = [](int k) { return std::string("f").append(std::to_string(k)).append(".h"); };
    for (int k = 0; k <= last; ++k) {
        const std::string next = std::string("#include \"").append(name(k + 1)).append("\"\n");
        // Every include goes on a line of its own, so the line number in a message tells which of
        // the `times` includes was refused. The last file includes nothing, which ends the chain.
        files.emplace_back(k == 0 ? std::string("main.rc") : name(k),
                           k == last ? std::string("// end\n") : Repeat(next, times));
    }
    return files;
}

std::string Dialog(const std::string& x) { return "1 DIALOGEX " + x + ", 0, 1, 1\nBEGIN\nEND\n"; }

// An icon directory of one entry, padded to `size` bytes.
std::string IconFile(size_t size) {
    // The header of an icon file is three little-endian 16-bit numbers: zero, the type (1 for
    // icons) and the count of entries. Setting bytes 2 and 4 gives type 1 and one entry; the entry
    // itself stays zero. `size` must be at least 5 for these writes to stay inside the string.
    std::string bytes(size, '\0');
    bytes[2] = 1;
    bytes[4] = 1;
    return bytes;
}

struct BadScript {
    // Names the row in a failure message; the parser does not see it.
    const char* what;
    const char* text;
    const char* message;  // the whole "file:line: ..." message must start with this
};

const BadScript BAD_SCRIPTS[] = {
    {"unknown resource kind", "101 MENU\n",
     "bad.rc:1: expected ICON, DIALOGEX or VERSIONINFO, found 'MENU'"},
    {"version resource without END", "1 VERSIONINFO\nFILEVERSION 1,0,0,0\nBEGIN\n BLOCK \"a\"\n",
     "bad.rc:4: version resource 1 has no END"},
    {"version resource ending first", "1 VERSIONINFO\nFILEOS 0x4\nEND\n",
     "bad.rc:3: END without BEGIN in a version resource"},
    {"version resource defined twice", "1 VERSIONINFO\n{\n}\n1 VERSIONINFO\n{\n}\n",
     "bad.rc:4: version resource 1 is defined twice"},
    {"resource number 0", "\n0 ICON \"a.ico\"\n", "bad.rc:2: resource number 0 is not 1..65535"},
    {"string left open", "101 DIALOGEX 0, 0, 1, 1\nCAPTION \"abc\nBEGIN\nEND\n",
     "bad.rc:2: string not closed"},
    {"no END", "101 DIALOGEX 0, 0, 10, 10\nBEGIN\n  LTEXT \"a\", -1, 1, 2, 3, 4\n",
     "bad.rc:3: dialog 101 has no END"},
    {"undefined name", "101 DIALOGEX 0, 0, 1, 1\nBEGIN\n  LTEXT \"a\", IDC_NOPE, 1, 2, 3, 4\nEND\n",
     "bad.rc:3: unknown name IDC_NOPE"},
    {"coordinate too large", "101 DIALOGEX 0, 0, 70000, 1\nBEGIN\nEND\n",
     "bad.rc:1: width 70000 does not fit 16 bits"},
    {"missing comma", "101 DIALOGEX 0, 0, 1, 1\nBEGIN\n  LTEXT \"a\" -1, 1, 2, 3, 4\nEND\n",
     "bad.rc:3: expected ',', found '-'"},
    {"menu statement", "101 DIALOGEX 0, 0, 1, 1\nMENU 5\nBEGIN\nEND\n",
     "bad.rc:2: expected STYLE, EXSTYLE, CAPTION, FONT or BEGIN, found 'MENU'"},
    {"unknown control", "101 DIALOGEX 0, 0, 1, 1\nBEGIN\n  RTEXT \"a\", -1, 1, 2, 3, 4\nEND\n",
     "bad.rc:3: expected a control or END, found 'RTEXT'"},
    {"id used twice",
     "101 DIALOGEX 0, 0, 1, 1\nBEGIN\n  EDITTEXT 1000, 1, 2, 3, 4\n  COMBOBOX 1000, 1, 2, 3, "
     "4\nEND\n",
     "bad.rc:4: control id 1000 is used twice (first on line 3)"},
    {"style without the keyword's bits",
     "101 DIALOGEX 0, 0, 1, 1\nBEGIN\n  AUTOCHECKBOX \"a\", 5, 1, 2, 3, 4, 0x1\nEND\n",
     "bad.rc:3: the style of AUTOCHECKBOX must include its default bits 0x50010003"},
    {"conditional directive", "#ifdef X\n", "bad.rc:1: unsupported directive #ifdef"},
    {"include not found", "#include \"nowhere.h\"\n", "bad.rc:1: cannot read nowhere.h"},
    {"include of a device", "#include \"/dev/zero\"\n", "bad.rc:1: cannot read /dev/zero"},
    {"include of a folder", "#include \"/\"\n", "bad.rc:1: cannot read /"},
    {"include in angle brackets", "#include <windows.h>\n",
     "bad.rc:1: #include needs one quoted file name"},
    {"NOT in a style", "101 DIALOGEX 0, 0, 1, 1\nSTYLE NOT 5\nBEGIN\nEND\n",
     "bad.rc:2: NOT in styles is not supported"},
    {"bad number", "101 DIALOGEX 0, 0, 12ab, 1\n", "bad.rc:1: bad number 12ab"},
    {"number too large", "101 DIALOGEX 0, 0, 1, 1\nSTYLE 0x100000000\n",
     "bad.rc:2: bad number 0x100000000"},
    {"non-ASCII text", "101 DIALOGEX 0, 0, 1, 1\nCAPTION \"caf\xc3\xa9\"\n",
     "bad.rc:2: only printable ASCII"},
    {"too many fields",
     "101 DIALOGEX 0, 0, 1, 1\nBEGIN\n  LTEXT \"a\", -1, 1, 2, 3, 4, 0x50020000, 0, 0, 7\nEND\n",
     "bad.rc:3: too many fields"},
    {"comment left open", "/* a\n b\n", "bad.rc:3: comment not closed"},
    {"name defined by itself", "#define A A\nA ICON \"a.ico\"\n",
     "bad.rc:2: A expands without end"},
    {"name defined twice", "#define A 1\n#define A 2\n", "bad.rc:2: A is defined twice"},
    {"dialog defined twice",
     "101 DIALOGEX 0, 0, 1, 1\nBEGIN\nEND\n101 DIALOGEX 0, 0, 1, 1\nBEGIN\nEND\n",
     "bad.rc:4: dialog 101 is defined twice"},
    {"italic flag 2", "101 DIALOGEX 0, 0, 1, 1\nFONT 8, \"A\", 400, 2\n",
     "bad.rc:2: the italic flag must be 0..1"},
    {"control id out of range", "101 DIALOGEX 0, 0, 1, 1\nBEGIN\n  EDITTEXT -2, 1, 2, 3, 4\nEND\n",
     "bad.rc:3: control id -2 is not -1..65535"},
    {"stray character", "101 DIALOGEX 0, 0, 1, 1;\n", "bad.rc:1: unexpected ';'"},
    {"unknown escape", "101 DIALOGEX 0, 0, 1, 1\nCAPTION \"a\\q\"\n",
     "bad.rc:2: unknown escape \\q"},
};

TEST(ResourceScript, RefusesBadInputWithFileLineAndReason) {
    for (const BadScript& bad : BAD_SCRIPTS) {
        // A new script and error for each row, so that nothing a refused row left behind can
        // change the result of the next.
        ResourceScript script;
        std::string error;
        // No file reader is passed, so the include rows go to the real file system. "bad.rc" is
        // only the name that messages carry; the text comes from the row.
        EXPECT_FALSE(ParseResourceScript(bad.text, "bad.rc", &script, &error)) << bad.what;
        // rfind from position 0 can match only at the start, so this asks whether the error begins
        // with the message. Rows may therefore leave out the tail of a long message, such as the
        // rest of "only printable ASCII".
        EXPECT_EQ(error.rfind(bad.message, 0), 0u) << bad.what << ": got \"" << error << "\"";
    }
}

TEST(ResourceScript, ReadsDefinesExpressionsDefaultsAndControls) {
    // The dialog's number and the first control's id come from defines in parentheses, while
    // STYLE_BITS is an expression without them. Braces stand in for BEGIN and END, and a doubled
    // quote inside a string means one quote.
    const char* text =
        "// a comment\n"
        "#pragma once\n"
        "#define IDD_TEST (100 + 1)   /* a comment */\n"
        "#define IDC_NAMED (-1)\n"
        "#define STYLE_BITS 0x50000000 | 0x4\n"
        "IDD_TEST DIALOGEX 1, 2, 30, 40, 9\n"
        "STYLE 0x80000000L | 0x40\n"
        "EXSTYLE 0x80\n"
        "CAPTION \"Say \"\"hi\"\"\\tnow\"\n"
        "FONT 8, \"MS Sans Serif\", 700, 1, 0\n"
        "{\n"
        "    LTEXT \"plain\", IDC_NAMED, 1, 2, 3, 4\n"
        "    EDITTEXT 7, -5, 6, 7, 8\n"
        "    CONTROL \"custom\", 8, \"Button\", STYLE_BITS, 1, 2, 3, 4, 0x20, 5\n"
        "    CONTROL \"other\", 9, \"MyClass\", 0, 1, 2, 3, 4\n"
        "}\n";
    ResourceScript script;
    std::string error;
    ASSERT_TRUE(ParseResourceScript(text, "/some/folder/good.rc", &script, &error)) << error;
    // Stops the test here if the count is wrong, since the lines below index the vector.
    ASSERT_EQ(script.dialogs.size(), 1u);
    const ScriptDialog& dialog = script.dialogs[0];
    EXPECT_EQ(dialog.id, 101);
    // The optional fifth number after DIALOGEX, following the four coordinates.
    EXPECT_EQ(dialog.helpId, 9u);
    // 0x80000000 | 0x40, with the L suffix accepted. The top bit is set, so the value needs an
    // unsigned 32-bit type.
    EXPECT_EQ(dialog.style, 0x80000040u);
    EXPECT_EQ(dialog.exStyle, 0x80u);
    EXPECT_EQ(dialog.caption, "Say \"hi\"\tnow");
    EXPECT_EQ(dialog.pointSize, 8);
    EXPECT_EQ(dialog.weight, 700);
    EXPECT_EQ(dialog.italic, 1);
    EXPECT_EQ(dialog.charset, 0);
    EXPECT_EQ(dialog.typeface, "MS Sans Serif");
    ASSERT_EQ(dialog.items.size(), 4u);
    EXPECT_EQ(dialog.items[0].id, -1);
    // The script line stops after the four coordinates, so the style comes from the keyword.
    EXPECT_EQ(dialog.items[0].style, 0x50020000u) << "LTEXT's own style";
    EXPECT_EQ(dialog.items[0].classOrdinal, 0x82);
    EXPECT_EQ(dialog.items[1].style, 0x50810000u) << "EDITTEXT's own style";
    EXPECT_EQ(dialog.items[1].x, -5);
    // EDITTEXT takes no text: the 7 right after the keyword is already the id.
    EXPECT_EQ(dialog.items[1].text, "");
    // The name is replaced by 0x50000000 | 0x4 and then evaluated, giving 0x50000004.
    EXPECT_EQ(dialog.items[2].style, 0x50000004u);
    EXPECT_EQ(dialog.items[2].classOrdinal, 0x80) << "known class names become ordinals";
    EXPECT_EQ(dialog.items[2].className, "BUTTON");
    EXPECT_EQ(dialog.items[2].exStyle, 0x20u);
    EXPECT_EQ(dialog.items[2].helpId, 5u);
    // Ordinal 0 marks a class that is known by name only; the name is kept in upper case, as it is
    // for known classes.
    EXPECT_EQ(dialog.items[3].classOrdinal, 0);
    EXPECT_EQ(dialog.items[3].className, "MYCLASS");
    // The script gives style 0 here, and the reader adds 0x50000000 itself.
    EXPECT_EQ(dialog.items[3].style, 0x50000000u) << "every control is a visible child";
}

// A version resource, blocks inside blocks, between the others: read past, and what comes
// after it is read as before.
TEST(ResourceScript, ReadsPastAVersionResource) {
    const std::string icon = "7 ICON \"a.ico\"\n";
    // Mixes BEGIN/END with braces and puts one whole block on a single line. The depth runs 1, 2,
    // 3, 2, 1, 2, 1, 0, so stopping at the first END would leave the second block to be read as a
    // resource.
    const std::string version =
        "1 VERSIONINFO\n"
        "FILEVERSION 1,1,0,0\n"
        "FILEOS 0x40004\n"
        "BEGIN\n"
        "    BLOCK \"StringFileInfo\"\n"
        "    BEGIN\n"
        "        BLOCK \"040904b0\"\n"
        "        {\n"
        "            VALUE \"FileVersion\", \"1.1.0\"\n"
        "        }\n"
        "    END\n"
        "    BLOCK \"VarFileInfo\" BEGIN VALUE \"Translation\", 0x409, 1200 END\n"
        "END\n";
    const std::string dialog = "101 DIALOGEX 0, 0, 10, 20\nBEGIN\n  EDITTEXT 5, 1, 2, 3, 4\nEND\n";
    // The same script is read with and without the version resource, so the dialog can be compared
    // with one that had nothing to skip before it.
    ResourceScript with, without;
    std::string error;
    ASSERT_TRUE(ParseResourceScript(icon + version + dialog, "v.rc", &with, &error)) << error;
    ASSERT_TRUE(ParseResourceScript(icon + dialog, "v.rc", &without, &error)) << error;
    ASSERT_EQ(with.icons.size(), 1u);
    EXPECT_EQ(with.icons[0].id, 7);
    ASSERT_EQ(with.dialogs.size(), 1u);
    EXPECT_EQ(with.dialogs[0].id, 101);
    EXPECT_EQ(with.dialogs[0].cy, without.dialogs[0].cy);
    ASSERT_EQ(with.dialogs[0].items.size(), 1u);
    EXPECT_EQ(with.dialogs[0].items[0].id, 5);
}

// The folder is the script path up to its last slash: "/a/b/c.rc" gives "/a/b/", put before
// "art/x.ico", while an absolute path is kept as it is. The test sets up no icon files, as parsing
// records paths without needing the images.
TEST(ResourceScript, IconPathsAreRelativeToTheScript) {
    ResourceScript script;
    std::string error;
    ASSERT_TRUE(ParseResourceScript("104 ICON \"art/x.ico\"\n105 ICON \"/abs/y.ico\"\n",
                                    "/a/b/c.rc", &script, &error))
        << error;
    ASSERT_EQ(script.icons.size(), 2u);
    EXPECT_EQ(script.icons[0].path, "/a/b/art/x.ico");
    EXPECT_EQ(script.icons[1].path, "/abs/y.ico");
}

// Scripts at each limit of rc_script.h, read from an in-memory folder: all accepted.
TEST(ResourceScript, ReadsScriptsAtEachLimit) {
    // The sizes come from the constants, but the numbers in the descriptions are typed by hand and
    // must follow when a limit changes. Going one step past a limit is the business of PastLimits
    // below.
    const std::vector<std::pair<const char*, ScriptFiles>> atLimits = {
        {"parentheses 256 deep",
         {{"main.rc", Dialog(Repeat("(", MAX_NESTING) + "0" + Repeat(")", MAX_NESTING))}}},
        {"256 minus signs", {{"main.rc", Dialog(Repeat("-", MAX_NESTING) + "1")}}},
        {"includes 32 deep", IncludeChain(MAX_INCLUDE_DEPTH, 1)},
        {"10000 includes",
         {{"main.rc", Repeat("#include \"e.h\"\n", MAX_INCLUDED_FILES)}, {"e.h", ""}}},
        // 2^16 copies of "0 |" and the names replaced: 0.63 MiB as the reader counts.
        {"names doubled 16 times", {{"main.rc", Doubling("0 |", 16, false)}}},
    };
    for (const auto& [what, files] : atLimits) {
        std::map<std::string, std::string> folder;
        // The prefix must be the folder of the script path given to the parser, because "f1.h"
        // included from /mem/main.rc is looked up as "/mem/f1.h".
        for (const auto& [name, text] : files) folder["/mem/" + name] = text;
        // Stands in for the disk: false means the file cannot be read. It holds `folder` by
        // reference, so it must not outlive this pass of the loop.
        const ScriptFileReader read = [&folder](const std::string& path, std::string* text) {
            const auto found = folder.find(path);
            if (found == folder.end()) return false;
            *text = found->second;
            return true;
        };
        ResourceScript script;
        std::string error;
        // The script's text is handed over directly and only its includes go through `read`, which
        // is why the script must come first in each list.
        EXPECT_TRUE(ParseResourceScript(files[0].second, "/mem/main.rc", &script, &error, read))
            << what << ": " << error;
    }
}

// The build tool itself: the message on standard error and a failing exit code.
class RcToData : public ::testing::Test {
protected:
    void SetUp() override {
        folder = dialog_test::TemporaryFolder();
        // A fatal failure in SetUp keeps the test body from running; with an empty folder name the
        // tests would write to the root of the file system.
        ASSERT_FALSE(folder.empty());
    }
    // Writes the script, runs the tool on it and returns the exit code. Each call reuses the same
    // three file names, so Errors() must be read before the next run.
    int Convert(const std::string& script) {
        dialog_test::WriteFile(folder + "/bad.rc", script);
        return dialog_test::Run({CINDER_RC_TO_DATA, folder + "/bad.rc", folder + "/out.cpp"},
                                folder + "/errors.txt");
    }
    std::string Errors() { return dialog_test::ReadFile(folder + "/errors.txt"); }
    std::string folder;
};

TEST_F(RcToData, BadScriptExitsWithTheLineNumber) {
    EXPECT_EQ(Convert("101 DIALOGEX 0, 0, 1, 1\nBEGIN\n  BOGUS\nEND\n"), 1);
    // Searches instead of comparing, because the tool's name and the temporary folder come before
    // this part of the message.
    EXPECT_NE(Errors().find("bad.rc:3: expected a control or END, found 'BOGUS'"),
              std::string::npos)
        << Errors();
}

TEST_F(RcToData, MissingOrBrokenIconFileIsAnError) {
    // The script itself is valid; the failure comes only when the tool goes to load the image, and
    // the message names the icon's number.
    EXPECT_EQ(Convert("104 ICON \"missing.ico\"\n"), 1);
    EXPECT_NE(Errors().find("cannot read the icon file of icon 104"), std::string::npos)
        << Errors();
    // This file exists and can be read, so the second run gets past the first error and fails on
    // the contents.
    dialog_test::WriteFile(folder + "/broken.ico", "not an icon at all");
    EXPECT_EQ(Convert("104 ICON \"broken.ico\"\n"), 1);
    EXPECT_NE(Errors().find("not an icon file"), std::string::npos) << Errors();
}

TEST_F(RcToData, GoodScriptWritesTheLookups) {
    EXPECT_EQ(
        Convert(
            "5 DIALOGEX 0, 0, 1, 1\nCAPTION \"q\\\\\"\"\"\nBEGIN\n  EDITTEXT 3, 1, 2, 3, 4\nEND\n"),
        0)
        << Errors();
    const std::string source = dialog_test::ReadFile(folder + "/out.cpp");
    EXPECT_NE(source.find("const DialogTemplate* FindDialogTemplate(int id)"), std::string::npos);
    // In the generated source the backslash and the quote must each be escaped again: "q\\\"" with
    // its outer quotes.
    EXPECT_NE(source.find("\"q\\\\\\\"\""), std::string::npos)
        << "the caption q\\\" quoted for C++";
    // Wrong usage has its own exit code, 2, apart from the 1 of a refused script or icon.
    EXPECT_EQ(dialog_test::Run({CINDER_RC_TO_DATA, "only-one-argument"}, folder + "/errors.txt"),
              2);
}

// Scripts past the limits of rc_script.h, each refused at the file and line that went past
// with exit code 1; the limits bound the time and memory a refusal takes.
struct PastLimit {
    const char* what;
    ScriptFiles files;
    const char* where;  // "file:line", or the icon file, of the message
    // A std::string because it is put together from the limits at run time; the pointer fields
    // hold literals.
    std::string reason;
};

std::vector<PastLimit> PastLimits() {
    // Shifting by 20 turns bytes into whole MiB, the unit the messages use.
    const std::string text =
        std::to_string(MAX_EXPANDED_TEXT >> 20) + " MiB of text once its names are expanded";
    const std::string nests = "a value nests deeper than " + std::to_string(MAX_NESTING);
    // The script must be the first entry, since the loop below appends its lines to icons[0]. One
    // file is named by 17 icons and counts once for each, so 16 MiB fit and icon 17 goes past.
    ScriptFiles icons = {{"main.rc", ""}, {"big.ico", IconFile(1 << 20)}};
    for (int id = 1; id <= 17; ++id) icons[0].second += std::to_string(id) + " ICON \"big.ico\"\n";
    return {
        // Both refused where A30 is used, line 33, before anything is expanded.
        {"names doubled 30 times",
         {{"main.rc", Doubling("x", 30, false)}},
         "main.rc:33",
         "the script passes " + text},
        {"names doubled 30 times in reverse, expanding to nothing",
         {{"main.rc", Doubling("", 30, true)}},
         "main.rc:33",
         "the script passes " + text},
        {"300,000 numbers in one value",
         {{"main.rc", Dialog("0" + Repeat(" | 0", 300000))}},
         "main.rc:1",
         "the script passes " + text},
        {"200,000 nested parentheses",
         {{"main.rc", Dialog(Repeat("(", 200000))}},
         "main.rc:1",
         nests},
        {"200,000 minus signs",
         {{"main.rc", Dialog(Repeat("-", 200000) + "1")}},
         "main.rc:1",
         nests},
        {"200,000 tildes", {{"main.rc", Dialog(Repeat("~", 200000) + "1")}}, "main.rc:1", nests},
        // Including f<k> takes 1 + 10 + ... + 10^(16-k) reads. The first f1 to f12 take 12,
        // eight whole f13s 8 * 1111, the ninth 1 + nine whole f14s, its tenth f14 1 + nine
        // whole f15s: 10,000 in all, and the 10,001st is that f14's tenth line.
        {"17 files each including the next ten times", IncludeChain(16, 10), "f14.h:10",
         "more than " + std::to_string(MAX_INCLUDED_FILES) + " files included"},
        {"includes 40 deep", IncludeChain(40, 1), "f32.h:1",
         "includes nest deeper than " + std::to_string(MAX_INCLUDE_DEPTH)},
        {"a 9 MiB comment included 8 times",
         {{"main.rc", Repeat("#include \"big.h\"\n", 8)},
          {"big.h", "//" + std::string(9 << 20, 'c')}},
         "main.rc:8",
         "the included files pass " + std::to_string(MAX_INCLUDED_TEXT >> 20) + " MiB in all"},
        {"17 icons of one 1 MiB file", icons, "big.ico",
         "the icons pass " + std::to_string(MAX_ICON_TEXT >> 20) + " MiB in all (icon 17)"},
    };
}

TEST_F(RcToData, ScriptsPastTheLimitsAreRefusedWhereTheyPassThem) {
    for (const PastLimit& past : PastLimits()) {
        // All cases share one folder and overwrite each other's main.rc. Files of earlier cases
        // stay behind, but each script names only files its own case has just written.
        for (const auto& [name, text] : past.files)
            dialog_test::WriteFile(folder + "/" + name, text);
        const int status = dialog_test::Run(
            {CINDER_RC_TO_DATA, folder + "/main.rc", folder + "/out.cpp"}, folder + "/errors.txt");
        EXPECT_EQ(status, 1) << past.what;
        // The whole of standard error is compared, so a second message or a different line fails
        // the case, not only a missing reason.
        const std::string expected =
            "rc_to_data: " + folder + "/" + past.where + ": " + past.reason + "\n";
        EXPECT_EQ(Errors(), expected) << past.what;
    }
}

}  // namespace

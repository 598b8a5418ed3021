// template_test.cpp -- dialog 101 as the build generated it, and as windres reads it
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "app/resource.h"
#include "platform/portable/win32/resource_data.h"
#include "tests/dialog_test_support.h"

namespace {

// One row of the table below. It has no exStyle or helpId column, because the item test expects
// zero for those in each item.
struct ExpectedItem {
    int32_t id;
    uint16_t ordinal;
    const char* text;
    uint32_t style;
    int16_t x, y, cx, cy;
};

constexpr uint16_t BTN = CLASS_ORDINAL_BUTTON, EDT = CLASS_ORDINAL_EDIT, STC = CLASS_ORDINAL_STATIC,
                   CMB = CLASS_ORDINAL_COMBOBOX;

// Row i is compared with items[i], so the order of the rows counts as much as their contents.
// Several rows share the id -1, which means only position tells those items apart. The other ids
// need not be contiguous: 1009 is followed by 1011.
const ExpectedItem EXPECTED_ITEMS[25] = {
    {-1, BTN, "Resolution", 0x50000007, 5, 0, 120, 40},
    {1000, CMB, "", 0x50210003, 10, 10, 110, 100},
    {1001, BTN, "Full-Screen?  (F12)", 0x50010003, 10, 25, 80, 10},
    {-1, STC, "Cinderwick buffer burning", 0x50020000, 135, 10, 90, 10},
    {-1, STC, "demo, by ", 0x50020000, 135, 20, 30, 10},
    {-1, STC, "Version 1.1, (c) 2026 by", 0x50020000, 135, 35, 85, 10},
    {-1, BTN, "Color Scheme", 0x50000007, 5, 40, 120, 25},
    {1002, CMB, "", 0x50210003, 10, 50, 110, 45},
    {-1, STC, "Space:  Freeze", 0x50020000, 135, 70, 90, 8},
    {-1, STC, "Enter:  Comet", 0x50020000, 135, 80, 90, 8},
    {-1, STC, "Backspace:  Emitter", 0x50020000, 135, 90, 90, 8},
    {-1, STC, "Left Mouse:  Follow Pointer", 0x50020000, 135, 100, 90, 8},
    {-1, STC, "Right Mouse:  Explosion", 0x50020000, 135, 110, 90, 8},
    {-1, BTN, "Controls", 0x50000007, 130, 60, 100, 65},
    {-1, BTN, "Info", 0x50000007, 130, 0, 100, 60},
    {-1, BTN, "Options", 0x50000007, 5, 65, 120, 60},
    {1003, BTN, "Gravity", 0x50010003, 10, 75, 35, 10},
    {1004, BTN, "Follow the Leader", 0x50010003, 50, 75, 70, 10},
    {1005, BTN, "Multiple Leaders", 0x50010003, 10, 85, 70, 10},
    {1006, BTN, "Perlin Fire", 0x50010003, 10, 95, 45, 10},
    {-1, STC, "Particles:", 0x50020000, 10, 110, 35, 10},
    {1007, EDT, "", 0x50812080, 45, 110, 25, 12},
    {1008, BTN, "Cinderwick Team.", 0x50010000, 165, 20, 60, 10},
    {1009, BTN, "Cinderwick Works.", 0x50010000, 135, 45, 75, 10},
    {1011, BTN, "Rand Events", 0x50010003, 60, 95, 60, 10},
};

TEST(DialogTemplate, HeaderOfTheControlDialog) {
    const DialogTemplate* dialog = FindDialogTemplate(IDD_CONTROLS);
    // The fatal form stops the test here, since each check below dereferences the pointer.
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->id, 101);
    EXPECT_EQ(dialog->style, 0x90c800d0u);
    EXPECT_EQ(dialog->exStyle, 0x80u);
    EXPECT_EQ(dialog->helpId, 0u);
    EXPECT_EQ(dialog->x, 0);
    EXPECT_EQ(dialog->y, 0);
    EXPECT_EQ(dialog->cx, 234);
    EXPECT_EQ(dialog->cy, 130);
    EXPECT_STREQ(dialog->caption, "Cinderwick Controls - Have Fun!");
    EXPECT_EQ(dialog->pointSize, 8);
    EXPECT_EQ(dialog->weight, 0);
    EXPECT_EQ(dialog->italic, 0);
    EXPECT_EQ(dialog->charset, 1);
    EXPECT_STREQ(dialog->typeface, "MS Sans Serif");
    EXPECT_EQ(dialog->itemCount, 25);
    // An id without a template gives null, not a neighbouring entry; zero is treated the same way.
    EXPECT_EQ(FindDialogTemplate(102), nullptr);
    EXPECT_EQ(FindDialogTemplate(0), nullptr);
}

TEST(DialogTemplate, TwentyFiveItemsInOrder) {
    const DialogTemplate* dialog = FindDialogTemplate(IDD_CONTROLS);
    ASSERT_NE(dialog, nullptr);
    // The loop below runs to a fixed 25, so a shorter item array must end the test before it is
    // indexed past its end.
    ASSERT_EQ(dialog->itemCount, 25);
    for (int i = 0; i < 25; ++i) {
        const DialogItem& item = dialog->items[i];
        const ExpectedItem& want = EXPECTED_ITEMS[i];
        SCOPED_TRACE("item " + std::to_string(i + 1));
        EXPECT_EQ(item.id, want.id);
        EXPECT_EQ(item.classOrdinal, want.ordinal);
        // EXPECT_STREQ tells null from an empty string, so an item without text must still point
        // to "".
        EXPECT_STREQ(item.text, want.text);
        EXPECT_EQ(item.style, want.style);
        EXPECT_EQ(item.exStyle, 0u);
        EXPECT_EQ(item.helpId, 0u);
        EXPECT_EQ(item.x, want.x);
        EXPECT_EQ(item.y, want.y);
        EXPECT_EQ(item.cx, want.cx);
        EXPECT_EQ(item.cy, want.cy);
    }
}

// A wide string of a compiled template at `at`; moves `at` past it and its terminator.
std::string WideText(const std::string& data, size_t* at) {
    std::string text;
    // Reading ends at the terminator or when fewer than two bytes remain, so an unterminated
    // string cannot run past the data. "Info" moves the position by 10 bytes: four characters and
    // the zero, two bytes each.
    while (*at + 2 <= data.size()) {
        const uint16_t c = dialog_test::Word(data, *at);
        *at += 2;
        if (c == 0) break;
        // Only ASCII survives the conversion; any other code unit becomes one '?', so an accented
        // letter in the script would not compare equal to its portable text.
        text.push_back(c < 0x80 ? static_cast<char>(c) : '?');
    }
    return text;
}

// A name-or-ordinal field: 0xFFFF and an ordinal, or a wide string (empty: none).
void NameOrOrdinal(const std::string& data, size_t* at, uint16_t* ordinal, std::string* name) {
    *ordinal = 0;
    // Callers reuse the same two outputs for field after field, so both are reset first and the
    // branch not taken leaves its output empty.
    name->clear();
    // The words FFFF 0080 give ordinal 128 and advance by 4. A single zero word goes through
    // WideText instead, advances by 2 and leaves both outputs empty, which is how an absent field
    // is recognised.
    if (dialog_test::Word(data, *at) == 0xFFFF) {
        *ordinal = dialog_test::Word(data, *at + 2);
        *at += 4;
    } else {
        *name = WideText(data, at);
    }
}

// The resource compiler of the Windows build and the portable build's generator must read
// the script alike: compile it with windres and compare every field of the template.
TEST(DialogTemplate, WindresCompilesTheSameTemplate) {
    // A missing resource compiler fails the test; it is not skipped.
    ASSERT_STRNE(CINDER_WINDRES, "")
        << "i686-w64-mingw32-windres is needed (tools/install-deps.sh windows)";
    const std::string folder = dialog_test::TemporaryFolder();
    ASSERT_FALSE(folder.empty());
    const std::string res = folder + "/cinderwick.res";
    const std::string errors = folder + "/windres.txt";
    ASSERT_EQ(dialog_test::Run(
                  {CINDER_WINDRES, CINDER_SOURCE_DIR "/app/cinderwick.rc", "-O", "res", "-o", res},
                  errors),
              0)
        << dialog_test::ReadFile(errors);
    // This vector has to stay alive to the end of the test: the pointer and the data reference
    // taken below both point into it.
    const std::vector<dialog_test::CompiledResource> resources =
        dialog_test::ReadCompiledResources(dialog_test::ReadFile(res));

    const dialog_test::CompiledResource* compiled = nullptr;
    for (const auto& resource : resources) {
        // Type 5 is RT_DIALOG. The type must be checked as well as the name, since resources of
        // different types may share an id.
        if (resource.type == 5 && resource.name == IDD_CONTROLS) compiled = &resource;
    }
    ASSERT_NE(compiled, nullptr) << "windres made no dialog 101";
    const std::string& data = compiled->data;
    const DialogTemplate* dialog = FindDialogTemplate(IDD_CONTROLS);
    ASSERT_NE(dialog, nullptr);

    using dialog_test::Dword;
    using dialog_test::Word;
    // Both words are asserted because every offset used below holds for the extended layout only.
    ASSERT_EQ(Word(data, 0), 1);       // dlgVer
    ASSERT_EQ(Word(data, 2), 0xFFFF);  // signature of an extended template
    EXPECT_EQ(Dword(data, 4), dialog->helpId);
    EXPECT_EQ(Dword(data, 8), dialog->exStyle);
    EXPECT_EQ(Dword(data, 12), dialog->style);
    // Fatal on a mismatch, as the item loop takes its count from the portable template while it
    // walks the compiled bytes.
    ASSERT_EQ(Word(data, 16), dialog->itemCount);
    // Word gives an unsigned value; without the cast a coordinate of -1 would compare as 65535.
    EXPECT_EQ(static_cast<int16_t>(Word(data, 18)), dialog->x);
    EXPECT_EQ(static_cast<int16_t>(Word(data, 20)), dialog->y);
    EXPECT_EQ(static_cast<int16_t>(Word(data, 22)), dialog->cx);
    EXPECT_EQ(static_cast<int16_t>(Word(data, 24)), dialog->cy);
    // The fixed header ends here. The fields that follow vary in length, so they can only be found
    // by reading them in order: menu, class, caption, then the font.
    size_t at = 26;
    uint16_t ordinal;
    std::string name;
    NameOrOrdinal(data, &at, &ordinal, &name);
    EXPECT_TRUE(ordinal == 0 && name.empty()) << "no menu";
    NameOrOrdinal(data, &at, &ordinal, &name);
    EXPECT_TRUE(ordinal == 0 && name.empty()) << "the default class";
    EXPECT_EQ(WideText(data, &at), dialog->caption);
    EXPECT_EQ(static_cast<int16_t>(Word(data, at)), dialog->pointSize);
    EXPECT_EQ(Word(data, at + 2), dialog->weight);
    EXPECT_EQ(static_cast<uint8_t>(data[at + 4]), dialog->italic);
    EXPECT_EQ(static_cast<uint8_t>(data[at + 5]), dialog->charset);
    // The font block before the typeface is 6 bytes: two words for size and weight, then one byte
    // each for italic and charset.
    at += 6;
    EXPECT_EQ(WideText(data, &at), dialog->typeface);

    for (int i = 0; i < dialog->itemCount; ++i) {
        SCOPED_TRACE("item " + std::to_string(i + 1));
        const DialogItem& item = dialog->items[i];
        // Each item starts on a 4-byte boundary counted from the start of the template. A position
        // of 61 becomes 64, while 64 stays as it is.
        at = (at + 3) & ~size_t{3};
        // The fixed part of an item is 24 bytes; a template cut short ends the test here before
        // those bytes are read.
        ASSERT_LE(at + 24, data.size());
        EXPECT_EQ(Dword(data, at), item.helpId);
        EXPECT_EQ(Dword(data, at + 4), item.exStyle);
        EXPECT_EQ(Dword(data, at + 8), item.style);
        EXPECT_EQ(static_cast<int16_t>(Word(data, at + 12)), item.x);
        EXPECT_EQ(static_cast<int16_t>(Word(data, at + 14)), item.y);
        EXPECT_EQ(static_cast<int16_t>(Word(data, at + 16)), item.cx);
        EXPECT_EQ(static_cast<int16_t>(Word(data, at + 18)), item.cy);
        // The extended layout stores the id as 32 bits, so -1 arrives as 0xFFFFFFFF and needs the
        // signed cast.
        EXPECT_EQ(static_cast<int32_t>(Dword(data, at + 20)), item.id);
        at += 24;
        NameOrOrdinal(data, &at, &ordinal, &name);
        EXPECT_EQ(ordinal, item.classOrdinal);
        NameOrOrdinal(data, &at, &ordinal, &name);
        // An item's text field may also be an ordinal that refers to another resource; none of
        // these items uses that form.
        EXPECT_EQ(ordinal, 0);
        EXPECT_EQ(name, item.text);
        // The count word does not include itself, hence the extra 2. Without creation data the
        // count is 0 and the position moves by 2, ready for the next alignment.
        at += 2 + Word(data, at);  // creation data
    }
}

}  // namespace

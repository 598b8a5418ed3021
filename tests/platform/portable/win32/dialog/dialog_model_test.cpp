// dialog_model_test.cpp -- the control dialog's controls: state, messages, notifications
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "app/resource.h"
#include "platform/portable/api/controls.h"
#include "platform/portable/win32/dialog/dialog_model.h"
#include "platform/portable/win32/resource_data.h"

namespace {

using portable::DialogModel;

// These are Win32 virtual-key codes, passed to KeyDown, KeyUp and DialogKey. Characters take a
// separate path through Char, so the tests send Backspace as Char(8) but Delete as a key code.
constexpr int32_t VK_TAB_KEY = 0x09, VK_RETURN_KEY = 0x0D, VK_ESCAPE_KEY = 0x1B,
                  VK_SPACE_KEY = 0x20;
constexpr int32_t VK_HOME_KEY = 0x24, VK_LEFT_KEY = 0x25, VK_UP_KEY = 0x26, VK_DOWN_KEY = 0x28;
constexpr int32_t VK_DELETE_KEY = 0x2E, VK_F4_KEY = 0x73;

// One notification as the model reported it. Equality covers both fields, so comparing whole
// vectors checks the order and number of notifications as well as their content.
struct Note {
    int32_t id;
    uint16_t code;
    bool operator==(const Note& other) const { return id == other.id && code == other.code; }
};

// googletest finds this operator when a comparison fails and prints the notes with it. The stream
// goes back to decimal after the code; otherwise the id of the next note would come out in hex.
std::ostream& operator<<(std::ostream& out, const Note& note) {
    return out << "{" << note.id << ", 0x" << std::hex << note.code << std::dec << "}";
}

// The program's own dialog, with every notification recorded.
class ControlDialogModel : public ::testing::Test {
protected:
    // A missing template is a fatal failure here, and googletest then skips the test body, so no
    // test runs with a null model.
    void SetUp() override {
        const DialogTemplate* dialog = FindDialogTemplate(IDD_CONTROLS);
        ASSERT_NE(dialog, nullptr);
        model = std::make_unique<DialogModel>(*dialog);
        model->SetNotify([this](int32_t index, int32_t id, uint16_t code) {
            // A negative index names no control to compare with, so only the id and code are
            // recorded.
            if (index >= 0) {
                EXPECT_EQ(model->Control(index).id, id);
            }
            // The note is stored before the hook runs, so anything the hook itself sets off is
            // recorded after its cause.
            notes.push_back({id, code});
            if (onNote) onNote(id, code);
        });
    }

    // An unknown id fails the test but still returns the negative index, because a fatal assertion
    // cannot be used in a function that returns a value.
    int32_t At(int32_t id) {
        const int32_t index = model->IndexOf(id);
        EXPECT_GE(index, 0) << "no control " << id;
        return index;
    }

    // The cast through uint8_t keeps a character above 127 from reaching Char as a negative
    // number.
    void Type(const std::string& text) {
        for (const char c : text) model->Char(static_cast<uint8_t>(c));
    }

    std::string Text(int32_t id) {
        char buffer[256];
        model->GetText(At(id), buffer, sizeof buffer);
        return buffer;
    }

    // Expects an empty list that keeps rows in the order added, since each CB_ADDSTRING must
    // return the row's own number. The label dies at the end of each pass, so the model has to
    // hold its own copy for the text to be read back later.
    void FillList(int32_t id, int32_t rows) {
        for (int32_t row = 0; row < rows; ++row) {
            const std::string label = "row " + std::to_string(row);
            EXPECT_EQ(
                model->Send(At(id), CB_ADDSTRING, 0, reinterpret_cast<intptr_t>(label.c_str())),
                row);
        }
    }

    std::unique_ptr<DialogModel> model;
    // Setup calls such as SetInt, SetFocus and Click also notify, so tests clear this just before
    // the step they measure.
    std::vector<Note> notes;
    // An optional hook called from inside the model's notification, letting a test read the state
    // a dialog procedure would see at that moment. The hooks capture locals of the test body by
    // reference, so they must not run after it returns.
    std::function<void(int32_t, uint16_t)> onNote;
};

TEST_F(ControlDialogModel, TypingDigitsNotifiesEveryChangeAndReadsBackEachValue) {
    std::vector<uint32_t> seen;
    // Reading the number inside EN_CHANGE proves that the new text is in place before the
    // notification goes out.
    onNote = [&](int32_t id, uint16_t code) {
        if (id == IDC_PARTICLES && code == EN_CHANGE)
            seen.push_back(model->GetInt(At(IDC_PARTICLES), nullptr, false));
    };
    model->Click(At(IDC_PARTICLES), 0);
    Type("250");
    EXPECT_EQ(seen, (std::vector<uint32_t>{2, 25, 250}));
    // One focus note, then an update and change pair per digit: 1 + 3 * 2 = 7 notes.
    const std::vector<Note> expected = {{IDC_PARTICLES, EN_SETFOCUS}, {IDC_PARTICLES, EN_UPDATE},
                                        {IDC_PARTICLES, EN_CHANGE},   {IDC_PARTICLES, EN_UPDATE},
                                        {IDC_PARTICLES, EN_CHANGE},   {IDC_PARTICLES, EN_UPDATE},
                                        {IDC_PARTICLES, EN_CHANGE}};
    EXPECT_EQ(notes, expected);
}

TEST_F(ControlDialogModel, NumberFieldRejectsEveryCharacterButDigits) {
    model->SetInt(At(IDC_PARTICLES), 7, false);
    // Puts the caret after the 7, so an accepted character would be appended.
    model->Click(At(IDC_PARTICLES), 1);
    notes.clear();
    for (const char c : std::string("a.+-*/ eE,x\t")) {
        model->Char(static_cast<uint8_t>(c));
        EXPECT_EQ(Text(IDC_PARTICLES), "7") << "after '" << c << "'";
    }
    EXPECT_TRUE(notes.empty());
    // A digit still goes in at the caret after all the refusals, giving 79, so the rejected
    // characters moved nothing.
    model->Char('9');
    EXPECT_EQ(Text(IDC_PARTICLES), "79");
}

TEST_F(ControlDialogModel, ClearingTheFieldReadsZeroNotTranslated) {
    model->SetInt(At(IDC_PARTICLES), 3000, false);
    model->SetFocus(At(IDC_PARTICLES));  // focus by keyboard selects the whole text
    notes.clear();
    // One backspace removes the whole selected 3000 and counts as a single change, hence one pair
    // of notes.
    model->Char(8);
    EXPECT_EQ(Text(IDC_PARTICLES), "");
    EXPECT_EQ(notes, (std::vector<Note>{{IDC_PARTICLES, EN_UPDATE}, {IDC_PARTICLES, EN_CHANGE}}));
    // Starts at -1 so that a flag left unwritten cannot pass for the expected 0.
    int32_t translated = -1;
    EXPECT_EQ(model->GetInt(At(IDC_PARTICLES), &translated, false), 0u);
    EXPECT_EQ(translated, 0);
    notes.clear();
    model->Char(8);  // nothing left to delete: no change, no notification
    model->KeyDown(VK_DELETE_KEY, false);
    EXPECT_TRUE(notes.empty());
}

// The caret starts between 2 and 3. Delete takes the 3 after it (124), Backspace the 2 before it
// (14), Home and 9 give 914, and the 5 replaces the selected 9 to give 514.
TEST_F(ControlDialogModel, EditingKeysMoveTheCaretAndDelete) {
    model->SetText(At(IDC_PARTICLES), "1234");
    model->Click(At(IDC_PARTICLES), 2);
    model->KeyDown(VK_DELETE_KEY, false);
    EXPECT_EQ(Text(IDC_PARTICLES), "124");
    model->Char(8);
    EXPECT_EQ(Text(IDC_PARTICLES), "14");
    model->KeyDown(VK_HOME_KEY, false);
    model->Char('9');
    EXPECT_EQ(Text(IDC_PARTICLES), "914");
    model->KeyDown(VK_LEFT_KEY, true);  // Shift+Left selects the 9
    model->Char('5');
    EXPECT_EQ(Text(IDC_PARTICLES), "514");
}

// A failed reading yields value 0, the same as a real "0"; only the translated flag tells them
// apart.
struct IntCase {
    const char* text;
    bool isSigned;
    uint32_t value;
    int32_t translated;
};

TEST_F(ControlDialogModel, GetDlgItemIntReadsLikeWindows) {
    const IntCase cases[] = {
        {"0", false, 0, 1},
        {"10000", false, 10000, 1},
        {"4294967295", false, 4294967295u, 1},
        {"4294967296", false, 0, 0},  // one past the unsigned range
        {"99999999999999999999999", false, 0, 0},
        {"", false, 0, 0},
        {"   12", false, 12, 1},  // leading blanks are skipped
        {"12abc", false, 12, 1},  // reading stops at the first non-digit
        {"abc", false, 0, 0},
        {"-5", false, 0, 0},  // no sign for unsigned numbers
        {"-5", true, static_cast<uint32_t>(-5), 1},
        {"2147483647", true, 2147483647u, 1},
        {"2147483648", true, 0, 0},
        {"-2147483648", true, 0x80000000u, 1},
        {"-2147483649", true, 0, 0},
    };
    for (const IntCase& c : cases) {
        // SetText bypasses the digit filter that typing goes through, which is how signs, blanks
        // and letters get into the field.
        model->SetText(At(IDC_PARTICLES), c.text);
        int32_t translated = -1;
        EXPECT_EQ(model->GetInt(At(IDC_PARTICLES), &translated, c.isSigned), c.value)
            << '"' << c.text << '"';
        EXPECT_EQ(translated, c.translated) << '"' << c.text << '"';
    }
}

TEST_F(ControlDialogModel, SetDlgItemIntWritesDecimalAndNotifiesEvenWhenUnchanged) {
    model->SetInt(At(IDC_PARTICLES), 4294967295u, false);
    EXPECT_EQ(Text(IDC_PARTICLES), "4294967295");
    // The value travels as the unsigned 4294967284 and the signed flag turns it back into -12.
    // Like SetText, SetInt is not held to digits.
    model->SetInt(At(IDC_PARTICLES), static_cast<uint32_t>(-12), true);
    EXPECT_EQ(Text(IDC_PARTICLES), "-12");
    notes.clear();
    model->SetInt(At(IDC_PARTICLES), 3000, false);
    model->SetInt(At(IDC_PARTICLES), 3000, false);
    const std::vector<Note> twice = {{IDC_PARTICLES, EN_UPDATE},
                                     {IDC_PARTICLES, EN_CHANGE},
                                     {IDC_PARTICLES, EN_UPDATE},
                                     {IDC_PARTICLES, EN_CHANGE}};
    EXPECT_EQ(notes, twice);
}

TEST_F(ControlDialogModel, GetTextTruncatesToTheBuffer) {
    model->SetText(At(IDC_PARTICLES), "12345");
    // Filled with x so that a missing terminator would show. Four bytes hold three characters and
    // the terminator, and the returned count leaves the terminator out.
    char buffer[4] = {'x', 'x', 'x', 'x'};
    EXPECT_EQ(model->GetText(At(IDC_PARTICLES), buffer, sizeof buffer), 3);
    EXPECT_STREQ(buffer, "123");
    EXPECT_EQ(model->GetText(At(IDC_PARTICLES), buffer, 0), 0);
    EXPECT_EQ(Text(IDC_GRAVITY), "Gravity");
}

TEST_F(ControlDialogModel, ComboBoxListMessages) {
    const int32_t list = At(IDC_RESOLUTION);
    EXPECT_EQ(model->Send(list, CB_GETCURSEL, 0, 0), CB_ERR);
    FillList(IDC_RESOLUTION, 7);
    EXPECT_EQ(model->Send(list, CB_GETCOUNT, 0, 0), 7);
    EXPECT_EQ(model->Send(list, CB_SETCURSEL, 1, 0), 1);
    EXPECT_EQ(model->Send(list, CB_GETCURSEL, 0, 0), 1);
    EXPECT_EQ(Text(IDC_RESOLUTION), "row 1");
    char row[32];
    // Returns the length without the terminator: "row 6" is 5 characters.
    EXPECT_EQ(model->Send(list, CB_GETLBTEXT, 6, reinterpret_cast<intptr_t>(row)), 5);
    EXPECT_STREQ(row, "row 6");
    // With seven rows the valid indexes are 0 to 6, so 7 is the first one outside.
    EXPECT_EQ(model->Send(list, CB_GETLBTEXTLEN, 7, 0), CB_ERR);
    EXPECT_EQ(model->Send(list, CB_SETCURSEL, 7, 0), CB_ERR);  // outside: selection cleared
    EXPECT_EQ(model->Send(list, CB_GETCURSEL, 0, 0), CB_ERR);
    // Selects a row again so that the CB_ERR after the reset shows the reset cleared it, not the
    // failed selection above.
    EXPECT_EQ(model->Send(list, CB_SETCURSEL, 3, 0), 3);
    EXPECT_EQ(model->Send(list, CB_RESETCONTENT, 0, 0), CB_OKAY);
    EXPECT_EQ(model->Send(list, CB_GETCOUNT, 0, 0), 0);
    EXPECT_EQ(model->Send(list, CB_GETCURSEL, 0, 0), CB_ERR);
    EXPECT_TRUE(notes.empty()) << "list messages never notify";
}

TEST_F(ControlDialogModel, ClosingTheListAlwaysSendsCloseUpWithTheSelectionInPlace) {
    const int32_t list = At(IDC_COLOR_SCHEME);
    FillList(IDC_COLOR_SCHEME, 3);
    model->Send(list, CB_SETCURSEL, 0, 0);
    std::vector<intptr_t> selectionAtCloseUp;
    onNote = [&](int32_t id, uint16_t code) {
        if (id == IDC_COLOR_SCHEME && code == CBN_CLOSEUP) {
            // By the time of the close-up the list must already be shut and the final row
            // selected, so a handler can act on what it reads.
            selectionAtCloseUp.push_back(model->Send(list, CB_GETCURSEL, 0, 0));
            EXPECT_EQ(model->Send(list, CB_GETDROPPEDSTATE, 0, 0), 0);
        }
    };

    model->Click(list);  // opens
    EXPECT_TRUE(model->Control(list).dropped);
    model->CloseList(list, 0);  // the same row again: no change, still a close-up
    model->Click(list);
    model->CloseList(list, 2);
    model->Click(list);
    model->CloseList(list, -1);  // dismissed

    // The focus note comes only with the first click. Row 0 again sends no CBN_SELCHANGE, moving
    // to row 2 does, and dismissal sends CBN_SELENDCANCEL in place of CBN_SELENDOK.
    const std::vector<Note> expected = {
        {IDC_COLOR_SCHEME, CBN_SETFOCUS}, {IDC_COLOR_SCHEME, CBN_DROPDOWN},
        {IDC_COLOR_SCHEME, CBN_SELENDOK}, {IDC_COLOR_SCHEME, CBN_CLOSEUP},
        {IDC_COLOR_SCHEME, CBN_DROPDOWN}, {IDC_COLOR_SCHEME, CBN_SELCHANGE},
        {IDC_COLOR_SCHEME, CBN_SELENDOK}, {IDC_COLOR_SCHEME, CBN_CLOSEUP},
        {IDC_COLOR_SCHEME, CBN_DROPDOWN}, {IDC_COLOR_SCHEME, CBN_SELENDCANCEL},
        {IDC_COLOR_SCHEME, CBN_CLOSEUP}};
    EXPECT_EQ(notes, expected);
    // The dismissed third round still reads 2: cancelling leaves the earlier choice alone.
    EXPECT_EQ(selectionAtCloseUp, (std::vector<intptr_t>{0, 2, 2}));
}

TEST_F(ControlDialogModel, ArrowKeysOnAClosedListChangeTheSelectionWithoutClosingUp) {
    const int32_t list = At(IDC_RESOLUTION);
    FillList(IDC_RESOLUTION, 7);
    model->Send(list, CB_SETCURSEL, 1, 0);
    model->SetFocus(list);
    notes.clear();
    model->KeyDown(VK_DOWN_KEY, false);
    model->KeyDown(VK_DOWN_KEY, false);
    model->KeyDown(VK_UP_KEY, false);
    // From row 1, two downs and one up: 2, 3, 2.
    EXPECT_EQ(model->Send(list, CB_GETCURSEL, 0, 0), 2);
    EXPECT_EQ(notes, (std::vector<Note>(3, Note{IDC_RESOLUTION, CBN_SELCHANGE})));

    notes.clear();
    model->KeyDown(VK_F4_KEY, false);  // open, move, take it with Enter
    model->KeyDown(VK_DOWN_KEY, false);
    // A false result means the dialog did not use the key, so it is then handed to the control
    // through KeyDown.
    EXPECT_FALSE(model->DialogKey(VK_RETURN_KEY, false)) << "an open list takes Enter itself";
    model->KeyDown(VK_RETURN_KEY, false);
    EXPECT_EQ(model->Send(list, CB_GETCURSEL, 0, 0), 3);
    // The change is announced when Down moves the row, so Enter adds only the acceptance and the
    // close-up.
    const std::vector<Note> expected = {{IDC_RESOLUTION, CBN_DROPDOWN},
                                        {IDC_RESOLUTION, CBN_SELCHANGE},
                                        {IDC_RESOLUTION, CBN_SELENDOK},
                                        {IDC_RESOLUTION, CBN_CLOSEUP}};
    EXPECT_EQ(notes, expected);
}

TEST_F(ControlDialogModel, LeavingAnOpenListAbandonsItBeforeTheFocusMoves) {
    FillList(IDC_RESOLUTION, 2);
    model->Click(At(IDC_RESOLUTION));
    notes.clear();
    model->Click(At(IDC_PARTICLES), 0);
    // The list finishes its business first, then loses the focus, and only then does the field
    // gain it.
    const std::vector<Note> expected = {{IDC_RESOLUTION, CBN_SELENDCANCEL},
                                        {IDC_RESOLUTION, CBN_CLOSEUP},
                                        {IDC_RESOLUTION, CBN_KILLFOCUS},
                                        {IDC_PARTICLES, EN_SETFOCUS}};
    EXPECT_EQ(notes, expected);
}

TEST_F(ControlDialogModel, AutoCheckBoxesToggleBeforeTheyNotify) {
    const int32_t box = At(IDC_GRAVITY);
    std::vector<intptr_t> stateAtClick;
    onNote = [&](int32_t id, uint16_t code) {
        if (id == IDC_GRAVITY && code == BN_CLICKED)
            stateAtClick.push_back(model->Send(box, BM_GETCHECK, 0, 0));
    };
    model->Send(box, BM_SETCHECK, BST_CHECKED, 0);
    model->Click(box);
    model->Click(box);
    model->KeyDown(VK_SPACE_KEY, false);  // the space bar clicks when it is let go
    EXPECT_TRUE(model->Control(box).pushed);
    // Still two clicks: pressing the space bar only pushes the box in, and KeyUp makes the third.
    EXPECT_EQ(stateAtClick.size(), 2u);
    model->KeyUp(VK_SPACE_KEY);
    // The box starts checked, so the three clicks read 0, 1, 0, each being the state after the
    // toggle.
    EXPECT_EQ(stateAtClick, (std::vector<intptr_t>{0, 1, 0}));
    EXPECT_EQ(notes, (std::vector<Note>(3, Note{IDC_GRAVITY, BN_CLICKED})));
}

TEST_F(ControlDialogModel, SetCheckClipsToWhatTheBoxShowsAndNeverNotifies) {
    const int32_t box = At(IDC_FULLSCREEN);
    const uintptr_t states[] = {0, 1, 2, 7, 0};
    // The box has two states, so 2 and 7 both read back as 1. The closing 0 shows it can still be
    // cleared.
    const intptr_t read[] = {0, 1, 1, 1, 0};
    for (size_t i = 0; i < std::size(states); ++i) {
        model->Send(box, BM_SETCHECK, states[i], 0);
        EXPECT_EQ(model->Send(box, BM_GETCHECK, 0, 0), read[i]) << "BM_SETCHECK " << states[i];
    }
    EXPECT_EQ(model->Send(At(IDC_AUTHOR), BM_GETCHECK, 0, 0), 0)
        << "a push button is never checked";
    EXPECT_TRUE(notes.empty());
}

TEST_F(ControlDialogModel, PushButtonsNotifyAndStaticsIgnoreClicks) {
    model->Click(At(IDC_AUTHOR));
    model->Click(At(IDC_MAKER));
    // Plain indexes in place of ids here: the model numbers its controls from 0.
    model->Click(0);  // the "Resolution" group box
    model->Click(3);  // a static text
    EXPECT_EQ(notes, (std::vector<Note>{{IDC_AUTHOR, BN_CLICKED}, {IDC_MAKER, BN_CLICKED}}));
    // The clicks on the group box and the text did not take the focus from the last button.
    EXPECT_EQ(model->Focus(), At(IDC_MAKER));
}

TEST_F(ControlDialogModel, TabVisitsTheTabStopsInTemplateOrderBothWays) {
    const std::vector<int32_t> order = {IDC_RESOLUTION,  IDC_FULLSCREEN,    IDC_COLOR_SCHEME,
                                        IDC_GRAVITY,     IDC_FOLLOW_LEADER, IDC_MULTI_LEADERS,
                                        IDC_PERLIN_FIRE, IDC_PARTICLES,     IDC_AUTHOR,
                                        IDC_MAKER,       IDC_RANDOM_EVENTS};
    EXPECT_EQ(model->Control(model->FirstTabStop()).id, IDC_RESOLUTION);
    model->SetFocus(model->FirstTabStop());
    std::vector<int32_t> forward;
    // Records the focus before each Tab and runs one pass more than the 11 stops, so the last
    // entry shows the wrap.
    for (size_t i = 0; i <= order.size(); ++i) {
        forward.push_back(model->Control(model->Focus()).id);
        EXPECT_TRUE(model->DialogKey(VK_TAB_KEY, false));
    }
    std::vector<int32_t> expected = order;
    expected.push_back(IDC_RESOLUTION);  // wraps around
    EXPECT_EQ(forward, expected);

    model->SetFocus(model->FirstTabStop());
    std::vector<int32_t> backward;
    // Here the focus is recorded after each Shift+Tab, so the first entry is already the wrap to
    // the last stop and the list is the exact reverse of the order.
    for (size_t i = 0; i < order.size(); ++i) {
        EXPECT_TRUE(model->DialogKey(VK_TAB_KEY, true));
        backward.push_back(model->Control(model->Focus()).id);
    }
    EXPECT_EQ(backward, std::vector<int32_t>(order.rbegin(), order.rend()));
}

TEST_F(ControlDialogModel, TabbingIntoTheFieldSelectsItsTextAndLeavingItKillsFocus) {
    model->SetInt(At(IDC_PARTICLES), 3000, false);
    // The tab stop just before the number field. Neither it nor the author button adds focus notes
    // to the expected list.
    model->SetFocus(At(IDC_PERLIN_FIRE));
    notes.clear();
    model->DialogKey(VK_TAB_KEY, false);
    Type("5");  // replaces the selected "3000"
    EXPECT_EQ(Text(IDC_PARTICLES), "5");
    model->DialogKey(VK_TAB_KEY, false);
    const std::vector<Note> expected = {{IDC_PARTICLES, EN_SETFOCUS},
                                        {IDC_PARTICLES, EN_UPDATE},
                                        {IDC_PARTICLES, EN_CHANGE},
                                        {IDC_PARTICLES, EN_KILLFOCUS}};
    EXPECT_EQ(notes, expected);
    EXPECT_EQ(model->Control(model->Focus()).id, IDC_AUTHOR);
}

TEST_F(ControlDialogModel, EscapeAndEnterSendTheDialogCommands) {
    model->SetFocus(At(IDC_GRAVITY));
    EXPECT_TRUE(model->DialogKey(VK_ESCAPE_KEY, false));
    EXPECT_TRUE(model->DialogKey(VK_RETURN_KEY, false));  // no default button: IDOK
    model->SetFocus(At(IDC_MAKER));
    EXPECT_TRUE(model->DialogKey(VK_RETURN_KEY, false));  // the focused push button
    // Escape and Enter arrive as BN_CLICKED under IDCANCEL and IDOK, the same form as a real
    // button press.
    EXPECT_EQ(notes, (std::vector<Note>{
                         {IDCANCEL, BN_CLICKED}, {IDOK, BN_CLICKED}, {IDC_MAKER, BN_CLICKED}}));

    FillList(IDC_RESOLUTION, 2);
    model->Click(At(IDC_RESOLUTION));
    notes.clear();
    EXPECT_FALSE(model->DialogKey(VK_ESCAPE_KEY, false)) << "an open list takes Escape itself";
    model->KeyDown(VK_ESCAPE_KEY, false);
    EXPECT_EQ(notes, (std::vector<Note>{{IDC_RESOLUTION, CBN_SELENDCANCEL},
                                        {IDC_RESOLUTION, CBN_CLOSEUP}}));
}

TEST_F(ControlDialogModel, ArrowKeysMoveAmongTheControlsOfAGroupOnly) {
    model->SetFocus(At(IDC_GRAVITY));
    // Four steps down from gravity pass the other three boxes and come back to the start, never
    // reaching the particle field that follows in tab order.
    const std::vector<int32_t> expected = {IDC_FOLLOW_LEADER, IDC_MULTI_LEADERS, IDC_PERLIN_FIRE,
                                           IDC_GRAVITY};
    std::vector<int32_t> visited;
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_TRUE(model->DialogKey(VK_DOWN_KEY, false));
        visited.push_back(model->Control(model->Focus()).id);
    }
    EXPECT_EQ(visited, expected);
    model->SetFocus(At(IDC_PARTICLES));
    EXPECT_FALSE(model->DialogKey(VK_LEFT_KEY, false)) << "the field keeps its arrow keys";
}

}  // namespace

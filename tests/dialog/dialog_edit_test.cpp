// The dialog's edit as a player uses it: the default text selected on
// opening, selections made with Shift and the arrows, Home and End, Ctrl+A,
// the mouse (a click, a drag, a double click, Shift with a click), typing,
// deleting and pasting over a selection, copying and cutting through the
// clipboard, and the edit scrolled to keep its caret in sight.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/window/clipboard.h"
#include "platform/window/virtual_keys.h"
#include "platform/window/window_events.h"
#include "runner/dialog/dialog.h"
#include "runner/dialog/dialog_view.h"
#include "runner/draw/font/font.h"
#include "runner/draw/text/text.h"
#include "runner/draw/text/text_state.h"
#include "tests/support/gfx_test_support.h"

namespace dialog_edit_test {

// The event is value-initialised, so all fields a test does not name are zero.
WindowEvent Key(int32_t key, uint32_t modifiers = 0)
{
    WindowEvent event{};
    event.kind = WindowEventKind::KeyDown;
    event.key = key;
    event.modifiers = modifiers;
    return event;
}

constexpr uint32_t kShift = MODIFIER_SHIFT;
constexpr uint32_t kCtrl = MODIFIER_CONTROL;

// Drives a DialogView directly with window events, without a modal loop. The members are public
// because the key cases reach them through a DialogEdit reference, and C++ does not let a derived
// test class use protected members that way.
class DialogEdit : public GraphicsTest {
public:
    void SetUp() override
    {
        GraphicsTest::SetUp();
        Start(RenderDeviceKind::OpenGL, 520, 200);
        Font_FreeBuiltin();  // its page belongs to an earlier device
        // The clipboard outlives a test, so it is emptied here to keep one test's copy out of the
        // next.
        Clipboard_SetText("");
    }
    void TearDown() override
    {
        // Freed before the base class tears down, because the font's page belongs to this test's
        // device.
        Font_FreeBuiltin();
        GraphicsTest::TearDown();
    }

    // Opens a fresh dialog in the same view, also after an earlier one has finished. The password
    // matters only to the login form.
    void Open(const char* text, DialogKind kind = DIALOG_TEXT_QUERY)
    {
        DialogRequest request;
        request.kind = kind;
        request.prompt = "Name:";
        request.text = text;
        request.password = "secret";
        view.Open(request);
        // Centred after opening, because the dialog's height depends on the prompt it was opened
        // with. The size is the one the device was started with.
        view.Centre(520, 200);
    }
    void Press(int32_t key, uint32_t modifiers = 0, int32_t times = 1)
    {
        // Only key-down events are sent; the edit needs no releases.
        for (int32_t i = 0; i < times; ++i) view.HandleEvent(Key(key, modifiers));
    }
    void Type(const char* text)
    {
        WindowEvent event{};
        event.kind = WindowEventKind::Character;
        for (const char* c = text; *c != '\0'; ++c) {
            // Sends one event per byte, which is right for ASCII text only. The cast keeps a byte
            // above 127 from becoming a huge value through sign extension.
            event.character = static_cast<unsigned char>(*c);
            view.HandleEvent(event);
        }
    }
    // Returns the live field, so a reference kept by a caller would follow later events. The id
    // must belong to the open form, since the result of Find is not checked.
    const DialogEditField& Field(int32_t id = DIALOG_ID_QUERY_EDIT) const { return view.Find(id)->field; }
    // Enter confirms and finishes the dialog, so this comes last; further input needs a new Open.
    std::string Answer()
    {
        Press(VK_RETURN);
        EXPECT_TRUE(view.Finished());
        return view.Answer().text;
    }

    // The window x of the boundary before byte `at` of the edit's text, as drawn.
    int32_t XOf(const std::string& before, int32_t id = DIALOG_ID_QUERY_EDIT) const
    {
        // The width is measured in the current font, so the font is chosen first. The 4 is the gap
        // between the edit's left side and its text. Scrolling is not counted, so the result holds
        // only while the text shows from its start.
        GR_Text_SetFont(-1);
        return view.Placed(*view.Find(id)).x + 4 + GR_Text_StringWidth(before.c_str(), -1);
    }
    // Only x varies: y is the middle of the edit. The view has to take each of these events, even
    // a release at x 0, outside the dialog.
    void Mouse(WindowEventKind kind, int32_t x, uint32_t modifiers = 0, int32_t clicks = 1)
    {
        const DialogRect edit = view.Placed(*view.Find(DIALOG_ID_QUERY_EDIT));
        WindowEvent event{};
        event.kind = kind;
        event.button = 1;
        event.clicks = clicks;
        event.modifiers = modifiers;
        event.x = x;
        event.y = edit.y + edit.height / 2;
        EXPECT_TRUE(view.HandleEvent(event));
    }

    DialogView view;
};

TEST_F(DialogEdit, TheDefaultTextIsSelectedSoTypingReplacesItAndEnterKeepsIt)
{
    Open("myprogram");
    EXPECT_EQ(view.FocusedId(), DIALOG_ID_QUERY_EDIT);
    EXPECT_EQ(Field().SelectedText(), "myprogram");
    // The "f" replaces the selected default and leaves nothing selected, so the other letters are
    // inserted after it.
    Type("first");
    EXPECT_EQ(Answer(), "first");

    Open("myprogram");
    EXPECT_EQ(Answer(), "myprogram");
}

TEST_F(DialogEdit, KeysEditTheSelectionAsTheSystemsEditFieldsDo)
{
    // Each case starts from "fibonacci" with all of it selected, plays its keys, and names the
    // text that Enter must then return.
    struct Case {
        const char* what;
        std::function<void(DialogEdit&)> keys;
        const char* answer;
    };
    // The answers can be followed by hand: three steps of Shift+Left from the end select "cci", so
    // typing "X" leaves "fibonaX".
    const Case cases[] = {
        {"Left puts the caret at the selection's start", [](DialogEdit& t) { t.Press(VK_LEFT); t.Type("A"); },
         "Afibonacci"},
        {"Right at its end", [](DialogEdit& t) { t.Press(VK_RIGHT); t.Type("Z"); }, "fibonacciZ"},
        {"Shift+Left selects back from the caret",
         [](DialogEdit& t) { t.Press(VK_END); t.Press(VK_LEFT, kShift, 3); t.Type("X"); }, "fibonaX"},
        {"Shift+Home selects to the start",
         [](DialogEdit& t) { t.Press(VK_END); t.Press(VK_LEFT, 0, 2); t.Press(VK_HOME, kShift); t.Type("-"); }, "-ci"},
        {"Shift+End selects to the end",
         [](DialogEdit& t) { t.Press(VK_HOME); t.Press(VK_RIGHT); t.Press(VK_END, kShift); t.Press(VK_DELETE); },
         "f"},
        {"Backspace removes the selection",
         [](DialogEdit& t) { t.Press(VK_HOME); t.Press(VK_RIGHT, kShift, 3); t.Press(VK_BACK); }, "onacci"},
        {"Backspace and Delete without one remove a character",
         [](DialogEdit& t) { t.Press(VK_HOME); t.Press(VK_DELETE); t.Press(VK_END); t.Press(VK_BACK); }, "ibonacc"},
        {"Ctrl+A selects everything again",
         [](DialogEdit& t) { t.Press(VK_HOME); t.Press('A', kCtrl); t.Type("new"); }, "new"},
        {"Ctrl+Shift+Left selects a word",
         [](DialogEdit& t) { t.Press(VK_END); t.Type(" two"); t.Press(VK_LEFT, kShift | kCtrl); t.Type("three"); },
         "fibonacci three"},
        {"Ctrl+Right goes to the next word's start",
         [](DialogEdit& t) {
             // From the start, the word step passes "a" and the space and stops before "b", at
             // offset 2, where the underscore goes in.
             t.Type("a b");
             t.Press(VK_HOME);
             t.Press(VK_RIGHT, kCtrl);
             t.Type("_");
         },
         "a _b"},
        {"Ctrl+C copies and Ctrl+V pastes over the selection",
         [](DialogEdit& t) {
             // Copies "fib", then selects the last two letters, "ci". The paste replaces them:
             // "fibonac" followed by "fib".
             t.Press(VK_HOME);
             t.Press(VK_RIGHT, kShift, 3);
             t.Press('C', kCtrl);
             t.Press(VK_END);
             t.Press(VK_LEFT, kShift, 2);
             t.Press('V', kCtrl);
         },
         "fibonacfib"},
        {"Ctrl+X cuts", [](DialogEdit& t) { t.Press(VK_HOME); t.Press(VK_RIGHT, kShift, 3); t.Press('X', kCtrl);
                                             // The cut has left "onacci", so pasting at the end
                                             // shows both halves of a cut: the text removed and
                                             // the text kept.
                                             t.Press(VK_END); t.Press('V', kCtrl); },
         "onaccifib"},
        {"Ctrl+Insert copies, Shift+Insert pastes",
         [](DialogEdit& t) { t.Press(VK_INSERT, kCtrl); t.Press(VK_END); t.Press(VK_INSERT, kShift); },
         "fibonaccifibonacci"},
        {"Shift+Delete cuts", [](DialogEdit& t) { t.Press(VK_DELETE, kShift); t.Press(VK_INSERT, kShift);
                                                   // The cut empties the edit, and each paste leaves
                                                   // the caret after what it inserted, so two pastes
                                                   // give the word twice.
                                                   t.Press(VK_INSERT, kShift); },
         "fibonaccifibonacci"},
    };
    for (const Case& c : cases) {
        // Emptied for each case, so a copy that does nothing cannot pass on text left by the case
        // before.
        Clipboard_SetText("");
        Open("fibonacci");
        c.keys(*this);
        EXPECT_EQ(Answer(), c.answer) << c.what;
    }
}

TEST_F(DialogEdit, APasswordIsNeverCopiedOut)
{
    Open("", DIALOG_LOGIN);
    // Tab leaves the user name for the password and selects all of it, so the copy and the cut
    // below do have a selection to work on.
    Press(VK_TAB);
    ASSERT_EQ(view.FocusedId(), DIALOG_ID_PASSWORD_EDIT);
    EXPECT_EQ(Field(DIALOG_ID_PASSWORD_EDIT).SelectedText(), "secret");
    Press('C', kCtrl);
    Press('X', kCtrl);
    EXPECT_EQ(Clipboard_GetText(), "");
    // The refused cut must leave the password in place as well as keep it off the clipboard.
    EXPECT_EQ(Field(DIALOG_ID_PASSWORD_EDIT).Text(), "secret");
}

TEST_F(DialogEdit, TheMousePlacesTheCaretSelectsByDraggingAndADoubleClickSelectsAWord)
{
    Open("load store");
    // A click between "lo" and "ad" puts the caret there.
    Mouse(WindowEventKind::MouseDown, XOf("lo") + 1);
    Mouse(WindowEventKind::MouseUp, XOf("lo") + 1);
    EXPECT_FALSE(Field().HasSelection());
    // The caret is an offset into the text: 2 lies between "lo" and "ad".
    EXPECT_EQ(Field().Caret(), 2u);
    // Shift with a click selects from the caret to there.
    Mouse(WindowEventKind::MouseDown, XOf("load st"), kShift);
    Mouse(WindowEventKind::MouseUp, XOf("load st"), kShift);
    EXPECT_EQ(Field().SelectedText(), "ad st");
    // A drag selects what it passes over, and a release outside the dialog ends it.
    Mouse(WindowEventKind::MouseDown, XOf("l"));
    // The press put the caret after "l", at offset 1, and the move reaches offset 4, so the
    // selection is "oad".
    Mouse(WindowEventKind::MouseMove, XOf("load"));
    EXPECT_EQ(Field().SelectedText(), "oad");
    Mouse(WindowEventKind::MouseUp, 0);
    // The button is up by now, so this move must not stretch the selection.
    Mouse(WindowEventKind::MouseMove, XOf("load st"));
    EXPECT_EQ(Field().SelectedText(), "oad");
    // A double click selects the word under it.
    Mouse(WindowEventKind::MouseDown, XOf("load sto"), 0, 2);
    Mouse(WindowEventKind::MouseUp, XOf("load sto"), 0, 2);
    EXPECT_EQ(Field().SelectedText(), "store");
    Type("save");
    EXPECT_EQ(Answer(), "load save");
}

TEST_F(DialogEdit, ALongTextScrollsToKeepTheCaretInSight)
{
    // Far wider than the edit, and all one letter, so every character takes the same width.
    const std::string text(300, 'w');
    Open(text.c_str());
    // Opened with all selected, the caret is at the end: the end shows.
    EXPECT_GT(Field().FirstShown(), 0u);
    Press(VK_HOME);
    EXPECT_EQ(Field().FirstShown(), 0u);
    Press(VK_END);
    const size_t shownAtEnd = Field().FirstShown();
    EXPECT_GT(shownAtEnd, 0u);
    // Deleting at the end brings the start back into sight as it frees room.
    Press(VK_BACK, 0, 10);
    // With equal widths the same number of characters stays in view, so removing ten at the end
    // moves the first one shown back by exactly ten.
    EXPECT_EQ(Field().FirstShown(), shownAtEnd - 10);
    Press('A', kCtrl);
    Press(VK_BACK);
    EXPECT_EQ(Field().FirstShown(), 0u);
}

}  // namespace dialog_edit_test

// The in-window form on the OpenGL device under the offscreen driver: the
// query's look against a golden image, its modal loop answered by events,
// and the keyboard, mouse and fitting rules of the dialog itself.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/window/virtual_keys.h"
#include "platform/window/window_events.h"
#include "runner/dialog/dialog.h"
#include "runner/dialog/dialog_in_window.h"
#include "runner/dialog/dialog_view.h"
#include "runner/draw/font/font.h"
#include "runner/gfx/batcher/batcher.h"
#include "runner/gfx/render_targets.h"
#include "runner/gfx/texture/texture_defaults.h"
#include "tests/support/gfx_test_support.h"
#include "tests/support/golden_image.h"

namespace dialog_window_test {

// The device, the centring, the readbacks and the golden images all use this one size, so a change
// here needs new golden images.
constexpr int32_t kWidth = 520;
constexpr int32_t kHeight = 200;

WindowEvent Key(int32_t key, uint32_t modifiers = 0)
{
    WindowEvent event{};
    event.kind = WindowEventKind::KeyDown;
    event.key = key;
    event.modifiers = modifiers;
    return event;
}

// Carries one UTF-16 unit, so a character beyond U+FFFF takes two of these events, the high
// surrogate first.
WindowEvent Character(uint32_t unit)
{
    WindowEvent event{};
    event.kind = WindowEventKind::Character;
    event.character = unit;
    return event;
}

// Aims at the middle of a rectangle in window coordinates, as DialogView::Placed gives them.
WindowEvent Mouse(WindowEventKind kind, const DialogRect& at)
{
    WindowEvent event{};
    event.kind = kind;
    event.button = 1;
    event.x = at.x + at.width / 2;
    event.y = at.y + at.height / 2;
    return event;
}

void Type(DialogView& view, const char* text)
{
    for (const char* c = text; *c != '\0'; ++c) view.HandleEvent(Character(static_cast<unsigned char>(*c)));
}

// Gives each test a started frame already cleared to one colour, which stands for the game's
// picture behind the dialog.
class DialogWindow : public GraphicsTest {
protected:
    void SetUp() override
    {
        GraphicsTest::SetUp();
        Start(RenderDeviceKind::OpenGL, kWidth, kHeight);
        Font_FreeBuiltin();  // its page belongs to an earlier device
        ASSERT_TRUE(GR_D3D_StartFrame());
        Graphics::Clear(0xFF402010u, 1.0f, 0, 3);
    }
    void TearDown() override
    {
        // The observer is a global that outlives the test, so it is dropped here or it would run
        // in a later test's modal loop.
        g_DialogFrameObserver = nullptr;
        Font_FreeBuiltin();
        GraphicsTest::TearDown();
    }

    // Reads the frame being drawn, before it is presented. Draws may still sit in the batcher, so
    // they are flushed first.
    static std::vector<uint32_t> ReadFrame()
    {
        Graphics::Flush();
        // Filled with a marker value, so pixels that the readback did not write stand out from
        // real ones.
        std::vector<uint32_t> pixels(static_cast<size_t>(kWidth * kHeight), 0xDEADBEEFu);
        EXPECT_EQ(GR_D3D_Device->ReadPixels(FrameTarget_Texture(), 0, 0, kWidth, kHeight, pixels.data(), 0), RENDER_OK);
        return pixels;
    }

    // What the window shows: the offscreen driver's present keeps its picture.
    static std::vector<uint32_t> ReadWindow()
    {
        std::vector<uint32_t> pixels(static_cast<size_t>(kWidth * kHeight), 0xDEADBEEFu);
        // The empty handle selects the window's own picture, where ReadFrame names the frame
        // target.
        EXPECT_EQ(GR_D3D_Device->ReadPixels(TextureHandle{}, 0, 0, kWidth, kHeight, pixels.data(), 0), RENDER_OK);
        return pixels;
    }
};

// The modal loop's frames: the first is kept, then the answer is typed.
std::vector<uint32_t> s_firstFrame;
// The observers capture nothing and share these two variables with their tests. They keep their
// values between tests, so each test resets them before use.
int32_t s_frames = 0;

TEST_F(DialogWindow, TheModalQueryDrawsOverTheGameAndTakesTypedText)
{
    s_firstFrame.clear();
    s_frames = 0;
    // Runs once for each frame of the modal loop. The first call keeps the picture and types "!",
    // the second replaces it with "?" and confirms, so the text goes from "fibonacci!" to
    // "fibonacci?".
    g_DialogFrameObserver = [](DialogView& view) {
        if (s_frames++ == 0) {
            s_firstFrame = ReadWindow();
            // The default text opens selected, so without End the "!" would replace it instead of
            // following it.
            view.HandleEvent(Key(VK_END));
            Type(view, "!");
            return;
        }
        view.HandleEvent(Key(VK_BACK));
        Type(view, "?");
        // RunModal returns only when the dialog is finished, so the observer has to end it or the
        // test would never return.
        view.HandleEvent(Key(VK_RETURN));
    };
    DialogRequest request;
    request.kind = DIALOG_TEXT_QUERY;
    request.caption = "Corvellan";
    request.prompt = "Name of the program:";
    request.text = "fibonacci";
    const DialogAnswer answer = Dialog_InWindowForm()->RunModal(request);
    EXPECT_TRUE(answer.confirmed);
    EXPECT_EQ(answer.text, "fibonacci?");
    EXPECT_EQ(s_frames, 2);
    // A loop that never showed a frame leaves this empty, and the comparison must not read past
    // it.
    ASSERT_EQ(s_firstFrame.size(), static_cast<size_t>(kWidth * kHeight));
    golden::Expect("dialog_query", s_firstFrame, kWidth, kHeight);
}

TEST_F(DialogWindow, APartOfTheTextSelectedIsDrawnWhiteOnTheSelectionColour)
{
    s_firstFrame.clear();
    s_frames = 0;
    // A selection shows only in the next frame drawn, so the first call makes it and the second
    // reads the window. Home and three steps of Shift+Right select "fib".
    g_DialogFrameObserver = [](DialogView& view) {
        if (s_frames++ == 0) {
            view.HandleEvent(Key(VK_HOME));
            for (int i = 0; i < 3; ++i) view.HandleEvent(Key(VK_RIGHT, MODIFIER_SHIFT));
            return;
        }
        s_firstFrame = ReadWindow();
        // Escape cancels, which ends the loop and gives the unconfirmed answer expected below.
        view.HandleEvent(Key(VK_ESCAPE));
    };
    DialogRequest request;
    request.kind = DIALOG_TEXT_QUERY;
    request.caption = "Corvellan";
    request.prompt = "Name of the program:";
    request.text = "fibonacci";
    EXPECT_FALSE(Dialog_InWindowForm()->RunModal(request).confirmed);
    ASSERT_EQ(s_firstFrame.size(), static_cast<size_t>(kWidth * kHeight));
    golden::Expect("dialog_query_part_selected", s_firstFrame, kWidth, kHeight);
}

TEST_F(DialogWindow, AnAsynchronousDialogIsDrawnEachFrameAndTakesItsEvents)
{
    static DialogAnswer s_answer;
    static int32_t s_finished = 0;
    // A static keeps its count if the test is repeated in one process, so it starts again from
    // zero.
    s_finished = 0;
    DialogRequest request;
    request.kind = DIALOG_QUESTION;
    request.caption = "Corvellan";
    request.prompt = "Overwrite?";
    DialogAnswer unused;
    // False means the dialog is up and the answer will come through the callback. The callback
    // captures nothing, which is why the answer and the count are static.
    ASSERT_FALSE(Dialog_InWindowForm()->ShowModeless(request, &unused, [](const DialogAnswer& answer) {
        s_answer = answer;
        ++s_finished;
    }));
    ASSERT_TRUE(Dialog_ModelessShown());
    // Draws into the current frame without presenting it, so the check reads the frame target and
    // not the window.
    Dialog_DrawModeless();
    const std::vector<uint32_t> frame = ReadFrame();
    // The dialog's face is drawn in the middle of the window.
    EXPECT_EQ(frame[static_cast<size_t>(kHeight / 2 * kWidth + kWidth / 2)] & 0xFFFFFFu, 0xF0F0F0u);
    // A click outside is the game's, keys are the dialog's; Escape is No.
    WindowEvent outside{};
    // The position stays at 0, 0, the window's corner, which this small dialog does not cover.
    outside.kind = WindowEventKind::MouseDown;
    outside.button = 1;
    EXPECT_FALSE(Dialog_OfferEvent(outside));
    // Releases reach the game even over the dialog, so nothing it saw go down stays down.
    WindowEvent release{};
    release.kind = WindowEventKind::MouseUp;
    release.button = 1;
    release.x = kWidth / 2;
    release.y = kHeight / 2;
    EXPECT_FALSE(Dialog_OfferEvent(release));
    WindowEvent keyUp = Key(VK_SPACE);
    keyUp.kind = WindowEventKind::KeyUp;
    EXPECT_FALSE(Dialog_OfferEvent(keyUp));
    EXPECT_TRUE(Dialog_ModelessShown());
    // The dialog takes Escape, closes, and calls the callback within this one call.
    EXPECT_TRUE(Dialog_OfferEvent(Key(VK_ESCAPE)));
    EXPECT_FALSE(Dialog_ModelessShown());
    EXPECT_EQ(s_finished, 1);
    EXPECT_FALSE(s_answer.confirmed);
    // With no dialog shown, the same kind of key goes to the game again.
    EXPECT_FALSE(Dialog_OfferEvent(Key(VK_RETURN)));
}

TEST_F(DialogWindow, ThePromptIsFittedAndTheControlsBelowMoveWithIt)
{
    DialogRequest request;
    request.kind = DIALOG_TEXT_QUERY;
    request.prompt = "One line";
    DialogView one;
    one.Open(request);
    request.prompt = "a\nb";
    DialogView three;
    three.Open(request);
    // A prompt without a line feed gets its one wrapped line and one more, so half its height is
    // one line. "a\nb" gets three, and everything below must move down by exactly one.
    const int32_t lineHeight = one.Find(DIALOG_ID_QUERY_PROMPT)->rect.height / 2;
    ASSERT_GT(lineHeight, 0);
    EXPECT_EQ(three.Find(DIALOG_ID_QUERY_PROMPT)->rect.height, 3 * lineHeight);
    for (int32_t id : {DIALOG_ID_OK, DIALOG_ID_CANCEL, DIALOG_ID_QUERY_EDIT})
        EXPECT_EQ(three.Find(id)->rect.y - one.Find(id)->rect.y, lineHeight) << id;
    EXPECT_EQ(three.ClientHeight() - one.ClientHeight(), lineHeight);
}

TEST_F(DialogWindow, TheLoginFormTabsBetweenItsEditsAndAnswersByClick)
{
    DialogRequest request;
    request.kind = DIALOG_LOGIN;
    request.text = "ad";
    request.password = "x";
    DialogView view;
    view.Open(request);
    view.Centre(kWidth, kHeight);
    EXPECT_EQ(view.FocusedId(), DIALOG_ID_USER_EDIT);
    // The name opens selected, so End comes first to make the "a" follow "ad" instead of replacing
    // it.
    view.HandleEvent(Key(VK_END));
    Type(view, "a");
    view.HandleEvent(Key(VK_TAB));
    EXPECT_EQ(view.FocusedId(), DIALOG_ID_PASSWORD_EDIT);
    // Home drops the selection made by Tab and puts the typed characters before the "x".
    view.HandleEvent(Key(VK_HOME));
    view.HandleEvent(Character(0xC3));    // U+00C3
    view.HandleEvent(Character(0xD83D));  // a surrogate pair: U+1F600
    // The pair joins into one character. The password becomes two bytes for U+00C3, four for
    // U+1F600, then the "x".
    view.HandleEvent(Character(0xDE00));
    // A press that ends off the button does nothing; one that ends on it answers.
    const DialogRect ok = view.Placed(*view.Find(DIALOG_ID_OK));
    view.HandleEvent(Mouse(WindowEventKind::MouseDown, ok));
    WindowEvent away = Mouse(WindowEventKind::MouseUp, ok);
    // A full button width from the middle is half a width past the right edge, so the release
    // lands off the button.
    away.x += ok.width;
    view.HandleEvent(away);
    EXPECT_FALSE(view.Finished());
    view.HandleEvent(Mouse(WindowEventKind::MouseDown, ok));
    view.HandleEvent(Mouse(WindowEventKind::MouseUp, ok));
    ASSERT_TRUE(view.Finished());
    EXPECT_TRUE(view.Answer().confirmed);
    EXPECT_EQ(view.Answer().text, "ada");
    EXPECT_EQ(view.Answer().password, "\xC3\x83\xF0\x9F\x98\x80x");
}

TEST_F(DialogWindow, AnEditHoldsAtMost4096Utf16Units)
{
    DialogRequest request;
    request.kind = DIALOG_TEXT_QUERY;
    request.text = "";
    DialogView view;
    view.Open(request);
    // Leaves room for exactly one unit of the 4096.
    for (int32_t i = 0; i < 4095; ++i) view.HandleEvent(Character('a'));
    view.HandleEvent(Character(0xD83D));  // two units do not fit in the one left
    view.HandleEvent(Character(0xDE00));
    // The refused pair must not use up the last place: "b" still fits there, and "c" is then
    // dropped.
    view.HandleEvent(Character('b'));
    view.HandleEvent(Character('c'));
    view.HandleEvent(Key(VK_RETURN));
    ASSERT_TRUE(view.Finished());
    EXPECT_EQ(view.Answer().text, std::string(4095, 'a') + "b");
}

}  // namespace dialog_window_test

// The README's first save as a player makes it: Ctrl+S on the desk opens the
// in-window name dialog with the game's default name selected, the player
// types a name and presses Enter, and the program is saved under exactly
// that name. Keys and text go in as the window system's events, through the
// platform's translation and the runner's message pump.
#include <SDL.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "platform/window/game_window.h"
#include "runner/dialog/dialog.h"
#include "runner/dialog/dialog_in_window.h"
#include "runner/dialog/dialog_view.h"
#include "runner/window_base/window_record.h"
#include "tests/game/game_run.h"
#include "tests/game/played_input.h"

namespace typed_save_name_test {

constexpr int32_t kShortcutFrame = 6;

uint32_t WindowId() { return g_WindowHandle != nullptr ? GameWindow_Id(g_WindowHandle) : 0; }

void PushKey(uint32_t type, SDL_Scancode scancode, uint16_t modifiers)
{
    SDL_Event event{};
    event.type = type;
    event.key.windowID = WindowId();
    event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    event.key.keysym.scancode = scancode;
    event.key.keysym.sym = SDL_GetKeyFromScancode(scancode);
    event.key.keysym.mod = modifiers;
    SDL_PushEvent(&event);
}

void PushText(const char* text)
{
    SDL_Event event{};
    event.type = SDL_TEXTINPUT;
    event.text.windowID = WindowId();
    std::strncpy(event.text.text, text, sizeof event.text.text - 1);
    SDL_PushEvent(&event);
}

int32_t s_frame = 0;
std::string s_offered;  // the dialog's text as it opened, and what it had selected

// Ctrl+S goes down in one frame and comes up in the next.
void ShortcutController(CInstance* self, CInstance* other)
{
    ++s_frame;
    if (s_frame == kShortcutFrame) {
        PushKey(SDL_KEYDOWN, SDL_SCANCODE_LCTRL, KMOD_LCTRL);
        PushKey(SDL_KEYDOWN, SDL_SCANCODE_S, KMOD_LCTRL);
    }
    if (s_frame == kShortcutFrame + 1) {
        PushKey(SDL_KEYUP, SDL_SCANCODE_S, KMOD_LCTRL);
        PushKey(SDL_KEYUP, SDL_SCANCODE_LCTRL, KMOD_NONE);
    }
    game::qwl_Object_con_Step_0(self, other);
}

TEST(TypedSaveName, CtrlSTypingANameAndEnterSaveUnderExactlyThatName)
{
    const game_run::Run run = game_run::RunGame(
        kShortcutFrame + 10,
        [] {
            s_frame = 0;
            editor_fixture::NoteEffects();
            game_run::Replace("qwl_Object_con_Step_0", reinterpret_cast<void*>(ShortcutController));
            Dialog_SetForm(Dialog_InWindowForm());
            g_DialogFrameObserver = [](DialogView& view) {
                if (!s_offered.empty()) return;
                const DialogEditField& edit = view.Find(DIALOG_ID_QUERY_EDIT)->field;
                s_offered = edit.Text() + "|" + edit.SelectedText();
                PushText("first");
                PushKey(SDL_KEYDOWN, SDL_SCANCODE_RETURN, KMOD_NONE);
            };
        },
        [](std::FILE* out) {
            std::fprintf(out, "offered %s\n", s_offered.c_str());
            std::fprintf(out, "name %s\n",
                         editor_fixture::Read(game::editor::Controller(), game::row_save_as_name).c_str());
            std::fprintf(out, "programs %s/Corvellan/myprograms\n", std::getenv("XDG_DATA_HOME"));
        });
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.Fact("offered"), "myprogram|myprogram");
    EXPECT_EQ(run.Fact("name"), "first");
    std::string saved;
    for (const auto& entry : std::filesystem::directory_iterator(run.Fact("programs")))
        saved += entry.path().filename().string() + ";";
    EXPECT_EQ(saved, "first.cvlp;");
}

}  // namespace typed_save_name_test

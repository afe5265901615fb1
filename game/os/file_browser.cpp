/*
 * Draws the names a folder search finds and turns a press on one into a load of that file. For
 * each name the running index gives a slot, the pointer is tested against that slot's hit box, the
 * name is drawn, and only then is the press acted on. Shortening affects the drawn text alone; the
 * loader gets the name as the search returned it.
 */
#include "game/os/file_browser.h"

#include <cmath>

#include "game/names/game_strings.h"
#include "game/names/link_rows.h"
#include "game/names/script_rows.h"
#include "game/panels/panel_support.h"

namespace game {

namespace {

using namespace panel;

constexpr int32_t kRowsPerColumn = 16;
constexpr double kShortenWidth = 500;
constexpr double kTextScale = 1.5;

Value Shortened(CInstance* self, CInstance* other, const Value& name)
{
    Value text(name), width(kShortenWidth), result;
    RValue* args[] = {text.get(), width.get()};
    ScriptRow_Routine(SCRIPT_STRING_SHORTEN)(self, other, result.get(), 2, args);
    return result;
}

void LoadProgram(CInstance* self, CInstance* other, const Value& name)
{
    Value file(name), ignored;
    RValue* args[] = {file.get()};
    ScriptRow_Routine(SCRIPT_LOAD_PROGRAM)(self, other, ignored.get(), 1, args);
}

}  // namespace

BrowserSlot FileBrowser_Slot(int32_t index, double paneX, double paneY)
{
    // Slots fill downwards, then to the right: index 35 gives column 2 and row 3, so its text
    // starts at paneX + 1264, paneY + 342.
    const double column = std::floor(static_cast<double>(index) / kRowsPerColumn);
    const double row = static_cast<double>(index % kRowsPerColumn);
    BrowserSlot slot{};
    slot.textX = paneX + 64 + 600 * column;
    slot.textY = paneY + 150 + 64 * row;
    slot.hitX1 = slot.textX;
    slot.hitY1 = slot.textY;
    slot.hitX2 = slot.textX + 550;
    slot.hitY2 = paneY + 220 + 64 * row;
    return slot;
}

// The folder is searched afresh on every frame: a file saved or removed,
// by the game or by anything else, shows or goes at once.
void OsPane_FileBrowser(CInstance* self, CInstance* other, const OsPaneArea& area)
{
    Value mask(GameString(STRINGS_V_OPERATING_SYSTEM, str_v_operating_system::myprograms_cvlp)), attributes(0.0);
    Value name;
    qwl::CallBuiltin(self, other, name.get(), ref_file_find_first, mask, attributes);
    // An empty or non-string result ends the search; if the first is one, nothing is drawn.
    for (int32_t i = 0; RValue_Kind(name.get()) == VALUE_STRING && RValue_GetStringOrEmpty(name.get())[0] != '\0';
         ++i) {
        const BrowserSlot slot = FileBrowser_Slot(i, area.x, area.y);
        const bool inside = InRectangle(area.mouseX, area.mouseY, slot.hitX1, slot.hitY1, slot.hitX2, slot.hitY2);
        SetColour(inside ? kWhite : GlobalNumber(row_intelLight));
        TextTransformed(self, other, slot.textX, slot.textY, inside ? name : Shortened(self, other, name), kTextScale,
                        kTextScale, 0);
        if (area.pressed && inside) {
            LoadProgram(self, other, name);
            // The script's answer is dropped, so the pane closes even when the load was refused.
            // The loop goes on, and the remaining names are still drawn.
            qwl::StoreMember(self, row_pane_open, Value(0.0));
        }
        name = Value();
        qwl::CallBuiltin(self, other, name.get(), ref_file_find_next);
    }
}

}  // namespace game

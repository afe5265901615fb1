#include "game/os/file_browser.h"

#include <cmath>
#include <vector>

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

// The names as the search gave them, and their shortened forms. Held on the
// heap for the whole run: the values must not outlive the runner at exit.
struct Listing {
    bool valid = false;
    std::vector<Value> names;
    std::vector<Value> shortNames;
};

Listing& Cache()
{
    static Listing* s_listing = new Listing;
    return *s_listing;
}

Value Shortened(CInstance* self, CInstance* other, const Value& name)
{
    Value text(name), width(kShortenWidth), result;
    RValue* args[] = {text.get(), width.get()};
    ScriptRow_Routine(SCRIPT_STRING_SHORTEN)(self, other, result.get(), 2, args);
    return result;
}

void Search(CInstance* self, CInstance* other, Listing* listing)
{
    listing->names.clear();
    listing->shortNames.clear();
    Value mask(GameString(STRINGS_V_OPERATING_SYSTEM, str_v_operating_system::myprograms_cvlp)), attributes(0.0);
    Value name;
    qwl::CallBuiltin(self, other, name.get(), ref_file_find_first, mask, attributes);
    while (RValue_Kind(name.get()) == VALUE_STRING && RValue_GetStringOrEmpty(name.get())[0] != '\0') {
        listing->names.push_back(name);
        listing->shortNames.push_back(Shortened(self, other, name));
        name = Value();
        qwl::CallBuiltin(self, other, name.get(), ref_file_find_next);
    }
    listing->valid = true;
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

void FileBrowser_Forget()
{
    Listing& listing = Cache();
    listing.valid = false;
    listing.names.clear();
    listing.shortNames.clear();
}

void OsPane_FileBrowser(CInstance* self, CInstance* other, const OsPaneArea& area)
{
    Listing& listing = Cache();
    if (!listing.valid) Search(self, other, &listing);
    // A load may drop the listing (a test's stand-in may): the count is read on every round.
    for (size_t i = 0; i < listing.names.size(); ++i) {
        const BrowserSlot slot = FileBrowser_Slot(static_cast<int32_t>(i), area.x, area.y);
        const bool inside = InRectangle(area.mouseX, area.mouseY, slot.hitX1, slot.hitY1, slot.hitX2, slot.hitY2);
        const Value name = listing.names[i];
        SetColour(inside ? kWhite : GlobalNumber(row_intelLight));
        TextTransformed(self, other, slot.textX, slot.textY, inside ? name : listing.shortNames[i], kTextScale,
                        kTextScale, 0);
        if (area.pressed && inside) {
            LoadProgram(self, other, name);
            qwl::StoreMember(self, row_pane_open, Value(0.0));
        }
    }
}

}  // namespace game

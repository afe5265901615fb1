// The OS pane's update notice (pane_open 4): the published and the game's own
// version, and "Get it now!", which opens the game's homepage. The homepage
// is the build's constant address; nothing of the update reply is opened.
#include "game/names/game_assets.h"
#include "game/names/game_strings.h"
#include "game/names/link_rows.h"
#include "game/os/os_panes.h"
#include "game/os/web_address.h"
#include "game/panels/panel_support.h"

namespace game {

namespace {

using namespace panel;

constexpr double kGrey = 0x808080;
constexpr double kBlack = 0;

Value Text(int32_t index) { return Value(GameString(STRINGS_V_OPERATING_SYSTEM, index)); }

// obj_preloader.preloader_webdata.latest_version; undefined while the
// preloader holds no parsed reply.
Value PublishedVersion()
{
    try {
        Value reply = qwl::Get(qwl::Target(static_cast<double>(OBJ_PRELOADER)), row_preloader_webdata);
        if (RValue_Kind(reply.get()) != VALUE_OBJECT) return Value();
        return qwl::Get(reply, row_latest_version);
    } catch (OVQWLException& exception) {
        qwl::Caught caught(exception);
        return Value();
    }
}

}  // namespace

void OsPane_UpdateNotice(CInstance* self, CInstance* other, const OsPaneArea& area)
{
    const double left = area.x + 32 + 0.1 * area.w;
    const double top = area.y + 500, right = area.x + 32 + 0.7 * area.w, bottom = area.y + 650;
    const bool inside = InRectangle(area.mouseX, area.mouseY, left, top, right, bottom);
    SetColour(inside ? GlobalNumber(row_intelDark) : kGrey);
    Rect(left, top, right, bottom);
    SetColour(GlobalNumber(row_intelLight));
    Rect(left, top, right, bottom, true);
    SetColour(kBlack);
    const double textX = area.x + 42 + 0.1 * area.w;
    TextTransformed(self, other, textX, area.y + 510, Text(str_v_operating_system::Get_it_now), 2, 2, 0);
    if (area.pressed && inside) {
        Value address = WebAddress_Homepage(), ignored;
        qwl::CallBuiltin(self, other, ignored.get(), ref_url_open, address);
    }

    SetColour(0xFFFFFF);
    Value format = Text(str_v_operating_system::New_Version_0_This_Version), latest = PublishedVersion();
    Value programdata = qwl::Global(row_programdata), key = Text(str_v_operating_system::version), current;
    qwl::CallBuiltin(self, other, current.get(), ref_ds_map_find_value, programdata, key);
    Value versions;
    qwl::CallBuiltin(self, other, versions.get(), ref_string, format, latest, current);
    Text(self, other, textX, area.y + 700, versions);
}

}  // namespace game

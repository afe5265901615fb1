// The flags register panel `EFlags_register`: the 17 flag names in green or
// black from the flag map, a click on a name toggling that flag.
#include "game/names/game_strings.h"
#include "game/names/link_rows.h"
#include "game/names/routines.h"
#include "game/panels/panel_support.h"

namespace game {

using namespace panel;

namespace {

// The flag names are the panel's texts, bit 0 upward.
constexpr int32_t kFlagCount = str_EFlags_register::COUNT;
constexpr double kGreen = 65280;

// A name that is not in the map gives undefined, as ds_map_find_value does for an absent key.
Value MapRead(CInstance* self, CInstance* other, Value& map, Value& key)
{
    Value found;
    qwl::CallBuiltin(self, other, found.get(), ref_ds_map_find_value, map, key);
    return found;
}

}  // namespace

void qwl_Object_EFlags_register_PreCreate_0(CInstance* self, CInstance* other)
{
    qwl::ScriptFrame frame("qwl_Object_EFlags_register_PreCreate_0");
    Inherited(self, other);
    SetOwnBool(self, row_creates_modrm, false);
}

// Names and map are stored before the inherited Create runs, so it finds both in place. The order
// of the array decides where Draw puts each name.
void qwl_Object_EFlags_register_Create_0(CInstance* self, CInstance* other)
{
    qwl::ScriptFrame frame("qwl_Object_EFlags_register_Create_0");
    // `names` owns the values and `pointers` only refers to them, so `names` must outlive the call
    // that builds the array.
    Value names[kFlagCount];
    RValue* pointers[kFlagCount];
    for (int32_t i = 0; i < kFlagCount; ++i) {
        names[i] = editor::Text(STRINGS_EFLAGS_REGISTER, i);
        pointers[i] = names[i].get();
    }
    Value array;
    Builtin_CallRow(self, other, array.get(), kFlagCount, &ref_NewQWLArray, pointers);
    qwl::StoreMember(self, row_eflagnames, array);
    Value map;
    qwl::CallBuiltin(self, other, map.get(), ref_ds_map_create);
    qwl::StoreMember(self, row_data, map);
    // Each name gets an entry of 0, so Draw finds a value for all of them and a new register
    // starts with its flags off.
    for (int32_t i = 0; i < kFlagCount; ++i) CallByName(self, other, "ds_map_add", {map, names[i], Value(0.0)});
    Inherited(self, other);
}

void qwl_Object_EFlags_register_Draw_0(CInstance* self, CInstance* other)
{
    qwl::ScriptFrame frame("qwl_Object_EFlags_register_Draw_0");
    double x = BuiltinNumber(self, row_x), y = BuiltinNumber(self, row_y);
    double w = Own(self, row_width), h = Own(self, row_height);
    // The two bars come before the inherited Draw, so what that paints lies over them. They stick
    // out by w / 12 on each side, 40 units at w = 480.
    SetColour(0);
    Rect(x - w / 12, y + h / 3 - h / 8, x + w + w / 12, y + h / 3 + h / 8);
    Rect(x - w / 12, y + 2 * (h / 3) - h / 8, x + w + w / 12, y + 2 * (h / 3) + h / 8);
    Inherited(self, other);
    // The inherited Draw may have moved or resized the panel, so the names must be placed by fresh
    // values.
    x = BuiltinNumber(self, row_x), y = BuiltinNumber(self, row_y);
    w = Own(self, row_width), h = Own(self, row_height);
    SetFont(FNT_TEXT);

    const Mouse mouse = ReadMouse(self, other);
    const bool overCode = GlobalTruth(row_mouse_over_codepane);
    Value names(*qwl::Member(self, row_eflagnames));
    // If the member holds no array, the count is 0 and no name is drawn.
    const int32_t count = RValue_HoldsArrayRecord(names.get()) ? RefArray_Length(names->arr) : 0;
    for (int32_t i = 0; i < count; ++i) {
        // Columns of eight, filled downward: i = 9 gives column 9 / 8 = 1 and row 9 % 8 = 1. The
        // division must stay an integer one.
        const double left = x + w / 10 + (w / 4) * (i / 8);
        const double top = y + h / 5 + (h / 11) * (i % 8);
        Value name(*RValue_ArrayElement(names.get(), i));
        Value map(*qwl::Member(self, row_data));
        SetColour(Truth(MapRead(self, other, map, name)) ? kGreen : 0);
        TextTransformed(self, other, left, top, name, w / 500, h / 500, 0);
        // The area that takes the click is the text's own size times the scale it was drawn with,
        // so it grows with the panel.
        if (mouse.pressed && !overCode &&
            InRectangle(self, other, mouse.x, mouse.y, left, top, left + StringWidth(self, other, name) * (w / 500),
                        top + StringHeight(self, other, name) * (h / 500))) {
            // The name was already drawn in its old colour, so the change shows at the next Draw.
            Value flipped(!Truth(MapRead(self, other, map, name))), ignored;
            qwl::CallBuiltin(self, other, ignored.get(), ref_ds_map_set, map, name, flipped);
            PlaySound(self, other, kClickSound, 1, Value(0.0), GlobalNumber(row_vol));
        }
    }
    SetHalign(0);
    SetAlpha(1);
    SetColour(GlobalNumber(row_intelLight));
}

}  // namespace game

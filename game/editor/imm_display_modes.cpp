// The readings of the immediate-value editor's value box and the chooser
// that picks one. Every width reads as little-endian hexadecimal; a byte also
// as an ASCII character, as the brightness of four colour bars or as the
// input device on that port, and four bytes as an RGBA colour (lowest byte
// red, highest alpha). Hovering over the "Show as..." button opens the list
// of readings under the editor; a left press on a row picks it; the list
// closes once the mouse leaves the button and the area around the list.
#include <algorithm>

#include "game/editor/block_editors.h"
#include "game/editor/editor_draw.h"
#include "game/names/link_rows.h"
#include "game/names/script_rows.h"
#include "runner/core/array/array_access.h"

namespace game::editor {

namespace {

constexpr double kWhite = 0xFFFFFF;
constexpr double kDark = 0x404040;
constexpr double kGrey = 0x808080;

// Readings by their index in the list of the block's width.
constexpr double kReadHex = 0, kReadAscii = 1, kReadBrightness = 2, kReadPort = 3, kReadRgba = 1;

Value Own(CInstance* self, const OVCVarRow& row) { return Value(*qwl::Member(self, row)); }

// hex_to_dec(text, 8, false): every hexadecimal digit of the text, unsigned.
double Unsigned(CInstance* self, CInstance* other, const Value& text)
{
    Value args[] = {text, Value(8.0), Value(false)};
    return Number(CallRow(self, other, SCRIPT_HEX_TO_DEC, args, 3));
}

// list[index], undefined outside the list.
Value ListEntry(const Value& list, double index)
{
    if (!RValue_HoldsArrayRecord(list.get()) || !(index >= 0)) return Value();
    const auto i = static_cast<int32_t>(index);
    if (i >= RefArray_Length(list.get()->arr)) return Value();
    return Value(*RefArray_Element(list.get()->arr, i));
}

Value MapEntry(CInstance* self, CInstance* other, const OVCVarRow& global, double key)
{
    Value map = qwl::Global(global), at(key), found;
    qwl::CallBuiltin(self, other, found.get(), ref_ds_map_find_value, map, at);
    return found;
}

void Brightness(double v, const BlockBox& b)
{
    const double top = b.y + b.h + 116, bottom = b.y + b.h + 178;
    SetColour(0);
    Rectangle(b.x + 32, top, b.x + 600, bottom, false);
    SetAlpha(v / 255);
    const double bars[4][3] = {{32, 174, 0x0000FF}, {174, 316, 0x00FF00}, {316, 458, 0xFF0000}, {458, 600, kWhite}};
    for (const auto& bar : bars) {
        SetColour(bar[2]);
        Rectangle(b.x + bar[0], top, b.x + bar[1], bottom, false);
    }
    SetAlpha(1);
}

// The four bytes of the opcode text as red, green, blue and alpha; a byte
// the text lacks counts as 0.
void Rgba(CInstance* self, CInstance* other, const BlockBox& b)
{
    const double x1 = b.x + 32, y1 = b.y + b.h + 116, x2 = b.x + 600, y2 = b.y + b.h + 178;
    SetColour(0);
    Rectangle(x1, y1, x2, y2, false);
    Value opcode = Own(self, row_opcode), blank = Text(STRINGS_BLOCK, str_block::space), bytes;
    qwl::CallBuiltin(self, other, bytes.get(), ref_string_split, opcode, blank);
    double channel[4] = {};
    for (int32_t i = 0; i < 4; ++i) {
        const Value text = ListEntry(bytes, i);
        if (RValue_Kind(text.get()) == VALUE_STRING) channel[i] = Unsigned(self, other, text);
    }
    const auto byte = [](double c) { return static_cast<double>(static_cast<int64_t>(std::clamp(c, 0.0, 255.0))); };
    SetColour(byte(channel[0]) + byte(channel[1]) * 256 + byte(channel[2]) * 65536);
    SetAlpha(channel[3] / 255);
    Rectangle(x1, y1, x2, y2, false);
    SetAlpha(1);
    SetColour(kWhite);
}

}  // namespace

void ImmEditor_ValueBox(CInstance* self, CInstance* other, const BlockBox& b)
{
    const double size = Number(Own(self, row_immediate_size)), mode = Number(Own(self, row_helper_mode));
    const double tx = b.x + 36, ty = b.y + b.h + 118;
    if (mode == kReadHex) {
        DrawText(self, other, tx, ty, Own(self, row_opcode));
        return;
    }
    if (size == 4) {
        if (mode == kReadRgba) Rgba(self, other, b);
        return;
    }
    if (size != 1) return;
    const double v = Unsigned(self, other, Own(self, row_opcode));
    if (mode == kReadAscii) {
        DrawText(self, other, tx, ty, ListEntry(qwl::Global(row_ascii_table), std::clamp(v, 0.0, 127.0)));
    } else if (mode == kReadBrightness) {
        Brightness(v, b);
    } else if (mode == kReadPort) {
        const Value device = MapEntry(self, other, row_port_to_in_devices, v);
        if (RValue_Kind(device.get()) == VALUE_UNDEFINED)
            DrawText(self, other, tx, ty, Text(STRINGS_BLOCK, str_block::No_Device));
        else
            DrawText(self, other, tx, ty, qwl::Get(device, row_name));
    }
}

bool ImmEditor_Chooser(CInstance* self, CInstance* other, const BlockBox& b, double mx, double my, bool pressed)
{
    const double light = GlobalNumber(row_intelLight), dark3 = GlobalNumber(row_intelDark3);
    const bool over = InRectangle(self, other, mx, my, b.x + 8, b.y + 600, b.x + 300, b.y + 624);
    SetColour(over ? light : kWhite);
    RoundRectangle(self, other, b.x + 8, b.y + 600, b.x + 300, b.y + 624);
    SetColour(dark3);
    RoundRectangleOutline(self, other, b.x + 8, b.y + 600, b.x + 300, b.y + 624);
    if (over) qwl::StoreMember(self, row_helper_open, Value(true));

    if (Truth(Own(self, row_helper_open))) {
        SetColour(kGrey);
        Rectangle(b.x, b.y + 650, b.x + 600, b.y + 1332, false);
        SetColour(kDark);
        RectangleOutline(self, other, b.x, b.y + 650, b.x + 600, b.y + 1332, 12);
        SetColour(kWhite);
        DrawText(self, other, b.x + 16, b.y + 660, Text(STRINGS_BLOCK, str_block::Show_as));
        const Value names =
            MapEntry(self, other, row_immedate_size_to_helpermodes, Number(Own(self, row_immediate_size)));
        const int32_t rows = RValue_HoldsArrayRecord(names.get()) ? RefArray_Length(names.get()->arr) : 0;
        for (int32_t i = 0; i < rows; ++i) {
            const double ry = b.y + 740 + 100.0 * i;
            const bool rowOver = InRectangle(self, other, mx, my, b.x + 32, ry, b.x + 540, ry + 90);
            SetColour(rowOver ? dark3 : kDark);
            Rectangle(b.x + 32, ry, b.x + 540, ry + 90, false);
            SetColour(rowOver ? light : kWhite);
            Rectangle(b.x + 32, ry, b.x + 540, ry + 90, true);
            DrawText(self, other, b.x + 40, ry + 5, ListEntry(names, i));
            if (pressed && rowOver) qwl::StoreMember(self, row_helper_mode, Value(static_cast<double>(i)));
        }
    }
    if (!over && !InRectangle(self, other, mx, my, b.x, b.y + 550, b.x + 600, b.y + 1332))
        qwl::StoreMember(self, row_helper_open, Value(false));
    return over;
}

}  // namespace game::editor

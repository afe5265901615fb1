// IN ("E5"): EAX := the value of the input device whose port is the first
// hexadecimal pair of the next block's opcode text (0 the keyboard's last
// character, 1 the direction pad).
#include <string>

#include "game/cpu/cpu_access.h"
#include "game/names/link_rows.h"
#include "game/names/routines.h"

namespace game {

namespace {

using namespace cpu;

// The device is found by number, not by a fixed list of cases: the operand's leading hex pair
// becomes the key into the global port map. EAX is written last, after each step that can fail.
void GetInput(CInstance* self, CInstance* other, const Value& block)
{
    if (!KeyIs(Field(block, row_opcode), str_live_system::E5)) return;
    const Value device = Con(self, row_i_device);
    Highlight(self, other, device);
    Pulse(self, other, Con(self, row_ram), device);

    // EIP still stands on the IN block here, so adding its occupancy reaches the operand: EIP 10
    // and occupancy 1 read the block at 11.
    const double address = Eip(self) + FieldNumber(block, row_occupancy);
    Value opcode = Field(OccupiedBlock(address, "IN"), row_opcode), first(1.0), count(2.0), text;
    // string_copy counts from 1, so these arguments take the leading pair: "01 00 00 00" gives
    // "01", which is port 1.
    qwl::CallBuiltin(self, other, text.get(), ref_string_copy, opcode, first, count);
    Debug(self, other, text);
    // Eight bits, unsigned: a pair such as FF has to name port 255, not -1.
    Value bits(8.0), isSigned(false), port;
    RValue* args[] = {text.get(), bits.get(), isSigned.get()};
    qwl_Script_hex_to_dec(self, other, port.get(), 3, args);

    Value map = qwl::Global(row_port_to_in_devices), record;
    qwl::CallBuiltin(self, other, record.get(), ref_ds_map_find_value, map, port);
    if (!IsHolder(record)) {
        const Value shown = Text(self, other, port);
        const std::string message =
            std::string("IN: no input device on port ") + RValue_GetStringOrEmpty(shown.get()) + ".";
        // The throw ends in the guard of qwl_Script_get_input, which logs the message; EAX keeps
        // its old value.
        qwl::Throw(Value(message.c_str()));
    }
    const Value input = Field(record, row_value);
    const Value eax = Con(self, row_eax);
    Pulse(self, other, device, eax);
    SetField(eax, row_value, input);
    RefreshRegister(self, other, eax);
    Highlight(self, other, eax);
}

}  // namespace

RValue* qwl_Script_get_input(CInstance* self, CInstance* other, RValue* result, int32_t argc, RValue** args)
{
    qwl::ScriptFrame frame("qwl_Script_get_input");
    RValue_InitUndefined(result);
    const Value block = Argument(argc, args, 0);
    Guarded([&] { GetInput(self, other, block); }, [&](const Value& error) { Debug(self, other, error); });
    return result;
}

}  // namespace game

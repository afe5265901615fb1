// update_blocks_in_system(address): after a cell changed, the processor
// panels that show it catch up. The six cells after EIP refill the prefetch
// queue; the cell at EIP becomes the control unit's block. The usual
// highlight and wire pulses go with either.
#include "game/editor/editor_support.h"
#include "game/names/link_rows.h"
#include "game/names/routines.h"
#include "game/names/script_rows.h"
#include "runner/core/value/value_compare_ops.h"

namespace game {

namespace {

using editor::Value;

void Highlight(CInstance* self, CInstance* other, const Value& target)
{
    Value args[] = {target};
    editor::CallRow(self, other, SCRIPT_HIGHLIGHT_COMPONENT, args, 1);
}

void Pulse(CInstance* self, CInstance* other, const Value& origin, const Value& endpoint)
{
    Value args[] = {origin, endpoint};
    editor::CallRow(self, other, SCRIPT_PULSE_FROM_TO, args, 2);
}

// with (queue) update_data(): the queue's own method refills it. A queue
// panel that has no such method yet has nothing to refill.
void RefillQueue(CInstance* self, CInstance* other, const Value& queue)
{
    Value method = qwl::Get(queue, row_update_data);
    if (RValue_Kind(method.get()) != VALUE_OBJECT) return;
    qwl::CallMethod(self, other, *method.get());
}

}  // namespace

RValue* qwl_Script_update_blocks_in_system(CInstance* self, CInstance* other, RValue* result, int32_t argc,
                                           RValue** args)
{
    qwl::ScriptFrame frame("qwl_Script_update_blocks_in_system");
    RValue_InitUndefined(result);
    const Value address = argc > 0 && args[0] != nullptr ? Value(*args[0]) : Value();
    const Value eip = qwl::Get(editor::ConPanel(row_eip), row_value);
    const double e = editor::Number(eip);
    const Value first(e + 1), end(e + 7);
    const Value ram = editor::ConPanel(row_ram), queue = editor::ConPanel(row_isbq);
    if (RValue_GreaterOrEqual(address.get(), first.get()) && RValue_Less(address.get(), end.get())) {
        RefillQueue(self, other, queue);
        Pulse(self, other, ram, queue);
    } else if (RValue_Equals(address.get(), eip.get())) {
        const Value unit = editor::ConPanel(row_ecu);
        qwl::Set(unit, row_data, editor::Cell(editor::Number(address)));
        Highlight(self, other, unit);
        Pulse(self, other, ram, queue);
        Pulse(self, other, queue, unit);
    }
    return result;
}

}  // namespace game

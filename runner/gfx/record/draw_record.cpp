// The list of recorded primitives: see draw_record.h.
#include "runner/gfx/record/draw_record.h"

#include <utility>

#include "runner/gfx/shader/constant_buffers.h"
#include "runner/gfx/state/render_state_manager.h"

// Gathers drawn primitives in one list while this flag is up. Starting empties the list and raises
// the flag, adding stamps each record with the blend mode in force, and stopping lowers the flag
// but leaves the list to be read.
bool g_DrawRecordOn = false;

namespace {

std::vector<DrawRecord> s_records;

}  // namespace

void DrawRecord_Start()
{
    s_records.clear();
    g_DrawRecordOn = true;
}

void DrawRecord_Stop() { g_DrawRecordOn = false; }

// This is the live list, not a copy: a later add, start or reset changes what the caller sees.
const std::vector<DrawRecord>& DrawRecord_List() { return s_records; }

int32_t DrawRecord_CurrentBlend()
{
    const uint32_t src = g_RenderStateManager.GetRenderState(RS_SRCBLEND);
    const uint32_t dest = g_RenderStateManager.GetRenderState(RS_DESTBLEND);
    // Both factors must match a pair exactly; any other combination counts as DRAW_BLEND_OTHER.
    if (src == 5 && dest == 6) return DRAW_BLEND_NORMAL;
    if (src == 5 && dest == 2) return DRAW_BLEND_ADD;
    if (src == 5 && dest == 4) return DRAW_BLEND_MAX;
    if (src == 1 && dest == 4) return DRAW_BLEND_SUBTRACT;
    return DRAW_BLEND_OTHER;
}

void DrawRecord_Add(DrawRecord record)
{
    if (!g_DrawRecordOn) return;
    // Overwrites whatever the caller put there, so a record must be added while its blend state is
    // still set.
    record.blend = DrawRecord_CurrentBlend();
    s_records.push_back(std::move(record));
}

void DrawRecord_NoteBlendMode(int32_t mode)
{
    if (!g_DrawRecordOn) return;
    DrawRecord record;
    record.kind = DRAW_RECORD_BLEND_MODE;
    record.mode = mode;
    DrawRecord_Add(std::move(record));
}

void DrawRecord_Reset()
{
    g_DrawRecordOn = false;
    s_records.clear();
    // Clearing alone keeps the capacity; this asks for the memory back.
    s_records.shrink_to_fit();
}

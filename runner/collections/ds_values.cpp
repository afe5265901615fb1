/*
 * Copies values into and out of a structure's storage and destroys the lists and maps that marked
 * values name. DsValue_DestroyNested turns a marked value into a slot index, looks the structure
 * up and destroys it unless its visit mark shows that the current chain has reached it. The
 * chain's mark and depth are shared by the whole file, so nested DsDestroyChain objects act as
 * one.
 */
#include "runner/collections/ds_values.h"

#include "runner/collections/ds_list.h"
#include "runner/collections/ds_map.h"
#include "runner/collections/ds_map_pool.h"
#include "runner/collections/ds_registry.h"
#include "runner/core/error/error.h"
#include "runner/core/value/conversions.h"

namespace {

uint32_t s_chainMark = 0;
int32_t s_chainDepth = 0;

// The index a marked value names. A value that is no number (a string that
// spells none, an array) names nothing: destruction must not stop half-way
// on a report.
bool MarkedIndex(const RValue* value, int32_t* index)
{
    ErrorSuppressScope tentative;
    *index = RValue_ToInt32(value);
    return !tentative.Failed();
}

}  // namespace

void DsValue_Store(RValue* slot, const RValue* source)
{
    slot->kind = source->kind;
    slot->flags = source->flags & ~VALUE_FLAG_OWNED;
    if (RValue_IsCounted(RValue_Kind(source)))
        RValue_CopyRefPayload(slot, source);
    else
        slot->v64 = source->v64;
}

void DsValue_Free(RValue* slot)
{
    RValue_Free(slot);
    RValue_InitUndefined(slot);
}

void DsValue_Return(RValue* result, const RValue* stored)
{
    // The store below treats its target as raw storage, so whatever the result held must be
    // released first.
    RValue_Release(result);
    DsValue_Store(result, stored);
    result->kind &= KIND_MASK;
}

int32_t DsValue_Compare(const RValue* a, const RValue* b) { return RValue_Compare(a, b, g_DsPrecision, false); }

DsDestroyChain::DsDestroyChain(uint32_t* visitMark)
{
    // Only the outermost chain takes a new mark: 7 becomes 8, and chains opened inside it hand out
    // 8 too.
    if (s_chainDepth++ == 0) {
        // 0 is the mark of a structure no chain has visited.
        if (++s_chainMark == 0) s_chainMark = 1;
    }
    *visitMark = s_chainMark;
}

DsDestroyChain::~DsDestroyChain() { --s_chainDepth; }

// Structures keep their last mark after a chain ends; the depth test stops such a stale mark from
// matching.
bool DsDestroyChain::Visited(uint32_t visitMark) { return s_chainDepth > 0 && visitMark == s_chainMark; }

void DsValue_DestroyNested(const RValue* value)
{
    const uint32_t marks = value->kind & (DS_MARK_LIST | DS_MARK_MAP);
    if (marks == 0) return;
    int32_t index = 0;
    if (!MarkedIndex(value, &index)) return;
    if ((marks & DS_MARK_MAP) != 0) {
        const CDS_Map* map = DsMap_Slot(index);
        if (map != nullptr && !DsDestroyChain::Visited(map->m_visitMark)) DsMap_DestroyAt(index);
        return;
    }
    const CDS_List* list = DsList_Slot(index);
    if (list != nullptr && !DsDestroyChain::Visited(list->m_visitMark)) DsList_DestroyAt(index);
}

void DsMap_DestroyAt(int32_t index)
{
    CDS_Map* map = DsMap_Slot(index);
    if (map == nullptr) return;
    DsMapPool_Recycle(map);
    g_DsMaps.slots[index] = nullptr;
}

void DsList_DestroyAt(int32_t index)
{
    CDS_List* list = DsList_Slot(index);
    if (list == nullptr) return;
    // Until the delete returns, the slot still names the list, so a cycle back to this index is
    // met by its visit mark.
    delete list;
    g_DsLists.slots[index] = nullptr;
}

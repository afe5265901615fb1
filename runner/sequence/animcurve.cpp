/*
 * Keeps animation curves, their channels and points alive and up to date, and holds the table that
 * gives each curve its index. A curve points to channels and a channel to points; marking for the
 * garbage collector and change numbers both travel along these links. Samples are refreshed on
 * demand: EnsureBaked asks NeedsRebuild, which compares change numbers, before they are used.
 * Table entries are never moved to another slot, so an index stays good while its curve is in the
 * table.
 */
#include "runner/sequence/animcurve.h"

#include <algorithm>
#include <cstring>

#include "runner/core/gc/gc.h"
#include "runner/core/memory/memory_manager.h"
#include "runner/core/string/string_helpers.h"
#include "runner/lang/ref_validity_hooks.h"
#include "runner/sequence/animcurve_properties.h"
#include "runner/sequence/sequence_track.h"

AnimCurveTable g_AnimCurveTable;

CCurvePoint::CCurvePoint()
{
    m_objectKind = OBJECT_KIND_CURVE_POINT;
    CurvePoint_MakeNativeClass(this);
}

CAnimCurveChannel::CAnimCurveChannel()
{
    m_objectKind = OBJECT_KIND_ANIMCURVE_CHANNEL;
    AnimCurveChannel_MakeNativeClass(this);
}

CAnimCurveChannel::~CAnimCurveChannel()
{
    // Frees only the name and the arrays; the points are garbage-collected objects, kept alive by
    // marking and not by ownership.
    String_Free(m_pName);
    MM_Free(m_pPoints);
    MM_Free(m_pBaked);
}

bool CAnimCurveChannel::Mark4GC(uint32_t* liveBitmap, int32_t bitmapSize)
{
    if (!OVObjectBase::Mark4GC(liveBitmap, bitmapSize)) return false;
    // Without this a point held by nothing but the channel would be collected while the array
    // still refers to it.
    for (int32_t i = 0; i < m_pointCount; ++i) SequenceObject_Grey(m_pPoints[i], this);
    return true;
}

void CAnimCurveChannel::UpdateDirtyNumber()
{
    // Points are compared with the number held on entry, while the channel's own rises to the
    // newest found: from 5, changed points at 7 and 9 leave it at 9. Baking waits for the end of
    // the loop, so many changes cost one bake.
    const int32_t since = m_changeNumber;
    bool changed = false;
    for (int32_t i = 0; i < m_pointCount; ++i) {
        CCurvePoint* point = m_pPoints[i];
        if (point == nullptr || !point->IsDirtySince(since)) continue;
        changed = true;
        m_changeNumber = std::max(m_changeNumber, point->m_changeNumber);
    }
    if (changed) Bake();
}

bool CAnimCurveChannel::NeedsRebuild()
{
    if (m_bakedCount == 0) return true;
    // A scan that found nothing is remembered by the counter's value, so repeated reads with no
    // change in between skip the loop. A scan that finds a change is not remembered.
    if (m_rebuildCheckedAt == g_SequenceChangeCounter) return false;
    for (int32_t i = 0; i < m_pointCount; ++i)
        if (m_pPoints[i] != nullptr && m_pPoints[i]->IsDirtySince(m_changeNumber)) return true;
    m_rebuildCheckedAt = g_SequenceChangeCounter;
    return false;
}

void CAnimCurveChannel::EnsureBaked()
{
    if (!NeedsRebuild()) return;
    Bake();
    // The last number handed out: a point marked after this bake gets the
    // counter's value, which is newer, so the next check re-bakes.
    m_changeNumber = g_SequenceChangeCounter - 1;
}

void CAnimCurveChannel::SetPoints(CCurvePoint** points, int32_t count)
{
    // The old array goes first, so points must not be the array already held. The new one has to
    // come from the memory manager, since the destructor or the next call gives it to MM_Free.
    MM_Free(m_pPoints);
    m_pPoints = points;
    m_pointCount = count;
    // The barrier reports each new reference to the collector, which may have marked this channel
    // already.
    for (int32_t i = 0; i < count; ++i)
        if (points[i] != nullptr) GC_WriteBarrier(this, points[i]);
    // Forces the next EnsureBaked to bake, even if the new points carry old change numbers.
    ClearBaked();
}

CAnimCurve::CAnimCurve()
{
    m_objectKind = OBJECT_KIND_ANIMCURVE;
    AnimCurve_MakeNativeClass(this);
}

CAnimCurve::~CAnimCurve()
{
    String_Free(m_pName);
    MM_Free(m_pChannels);
}

bool CAnimCurve::Mark4GC(uint32_t* liveBitmap, int32_t bitmapSize)
{
    if (!OVObjectBase::Mark4GC(liveBitmap, bitmapSize)) return false;
    for (int32_t i = 0; i < m_channelCount; ++i) SequenceObject_Grey(m_pChannels[i], this);
    return true;
}

void CAnimCurve::UpdateDirtyNumber()
{
    const int32_t since = m_changeNumber;
    // Only the number moves up here; a curve has no samples of its own to rebuild.
    for (int32_t i = 0; i < m_channelCount; ++i) {
        CAnimCurveChannel* channel = m_pChannels[i];
        if (channel != nullptr && channel->IsDirtySince(since))
            m_changeNumber = std::max(m_changeNumber, channel->m_changeNumber);
    }
}

void CAnimCurve::PreFree()
{
    // Leaving the table comes first, so no lookup can return the curve while it is being torn
    // down. Free does the same; a second removal finds no slot and does nothing.
    AnimCurve_Remove(&g_AnimCurveTable, this);
    OVObjectBase::PreFree();
}

void CAnimCurve::Free(bool keepMap)
{
    AnimCurve_Remove(&g_AnimCurveTable, this);
    CSequenceBaseClass::Free(keepMap);
}

void CAnimCurve::SetChannels(CAnimCurveChannel** channels, int32_t count)
{
    // Same terms as SetPoints: the old array is freed before the new one is taken, so the two must
    // differ.
    MM_Free(m_pChannels);
    m_pChannels = channels;
    m_channelCount = count;
    for (int32_t i = 0; i < count; ++i)
        if (channels[i] != nullptr) GC_WriteBarrier(this, channels[i]);
}

void CAnimCurve::AppendChannelPoints(CSequenceParameterTrack* track, int32_t curveChannel, int32_t trackChannel,
                                     float xOffset, float xScale, float yScale)
{
    if (curveChannel < 0 || curveChannel >= m_channelCount || m_pChannels[curveChannel] == nullptr) return;
    CAnimCurveChannel* source = m_pChannels[curveChannel];
    // Must precede the loop, which reads the samples directly. With xScale 2, xOffset 10 and
    // yScale 3, a sample (0.5, 1) is added as (11, 3).
    source->EnsureBaked();
    for (int32_t i = 0; i < source->m_bakedCount; ++i) {
        const BakedPoint& baked = source->m_pBaked[i];
        *track->AddChannelPoint(trackChannel) = {baked.x * xScale + xOffset, baked.y * yScale};
    }
}

// --- the table ---------------------------------------------------------------------

CAnimCurve* AnimCurve_Create(AnimCurveTable* table)
{
    int32_t slot = -1;
    for (int32_t i = 0; i < table->length; ++i) {
        if (table->curves[i] == nullptr) {
            slot = i;
            break;
        }
    }
    // With no gap the table doubles and the first new slot is the old length: 4 full slots become
    // 8 and the curve takes slot 4.
    if (slot < 0) {
        const int32_t grown = table->length == 0 ? 1 : table->length * 2;
        table->curves =
            static_cast<CAnimCurve**>(MM_ReAlloc(table->curves, sizeof(CAnimCurve*) * static_cast<uint64_t>(grown)));
        std::fill(table->curves + table->length, table->curves + grown, nullptr);
        slot = table->length;
        table->length = grown;
    }
    CAnimCurve* curve = new CAnimCurve();
    table->curves[slot] = curve;
    curve->m_index = slot;
    ++table->count;
    GC_AddRoot(curve);
    return curve;
}

CAnimCurve* AnimCurve_CreateAt(AnimCurveTable* table, int32_t index)
{
    if (index < 0) return nullptr;
    if (index >= table->length) {
        // Doubles until the index fits: length 2 and index 5 give 4, then 8.
        int32_t grown = table->length == 0 ? 1 : table->length;
        while (grown <= index) grown *= 2;
        table->curves =
            static_cast<CAnimCurve**>(MM_ReAlloc(table->curves, sizeof(CAnimCurve*) * static_cast<uint64_t>(grown)));
        std::fill(table->curves + table->length, table->curves + grown, nullptr);
        table->length = grown;
    }
    // Newly grown slots are null, so only an index inside the old length can be refused, and that
    // happens before a curve is made.
    if (table->curves[index] != nullptr) return nullptr;
    CAnimCurve* curve = new CAnimCurve();
    table->curves[index] = curve;
    curve->m_index = index;
    ++table->count;
    GC_AddRoot(curve);
    return curve;
}

void AnimCurve_Remove(AnimCurveTable* table, CAnimCurve* curve)
{
    if (curve == nullptr) return;
    // The search goes by pointer and not by m_index, so a curve that was never entered cannot
    // empty another's slot. The gap stays and can be reused by AnimCurve_Create.
    for (int32_t i = 0; i < table->length; ++i) {
        if (table->curves[i] != curve) continue;
        table->curves[i] = nullptr;
        --table->count;
        GC_RemoveRoot(curve);
        return;
    }
}

CAnimCurve* AnimCurve_Get(const AnimCurveTable* table, int32_t index)
{
    if (index < 0 || index >= table->length) return nullptr;
    return table->curves[index];
}

bool AnimCurve_Exists(int32_t index) { return AnimCurve_Get(&g_AnimCurveTable, index) != nullptr; }

bool AnimCurveTable_Contains(const CAnimCurve* curve)
{
    // Compares addresses and never looks inside the curve, so the pointer need not lead to a live
    // object.
    if (curve == nullptr) return false;
    for (int32_t i = 0; i < g_AnimCurveTable.length; ++i)
        if (g_AnimCurveTable.curves[i] == curve) return true;
    return false;
}

int32_t AnimCurve_Find(const char* name)
{
    if (name == nullptr) return -1;
    for (int32_t i = 0; i < g_AnimCurveTable.length; ++i) {
        // Gaps and unnamed curves are passed over; with equal names the lowest slot wins, and case
        // matters.
        const CAnimCurve* curve = g_AnimCurveTable.curves[i];
        if (curve != nullptr && curve->m_pName != nullptr && std::strcmp(curve->m_pName, name) == 0) return i;
    }
    return -1;
}

void AnimCurve_FreeAll()
{
    // Curves are unrooted, not deleted, which leaves them to the collector. This has to come
    // before the array is freed, as the loop reads it.
    for (int32_t i = 0; i < g_AnimCurveTable.length; ++i)
        if (g_AnimCurveTable.curves[i] != nullptr) GC_RemoveRoot(g_AnimCurveTable.curves[i]);
    MM_Free(g_AnimCurveTable.curves);
    g_AnimCurveTable = AnimCurveTable{};
}

// The comma expression is there for its side effect: it sets the hook during static
// initialisation, and the bool only gives the assignment a place to run.
[[maybe_unused]] static const bool s_animCurveRefsHooked =
    (g_RefValidityHooks.assetExists[12] = AnimCurve_Exists, true);

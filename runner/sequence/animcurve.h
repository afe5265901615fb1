// Animation curves: named channels, each an ordered list of points joined
// linearly, by a centripetal Catmull-Rom spline or by cubic Bezier spans,
// baked into a list of samples that evaluation searches. Curves live in the
// animation-curve table, whose every curve is a permanent root.
#pragma once

#include <cstdint>

#include "runner/sequence/sequence_base.h"

struct ChunkView;
class CSequenceParameterTrack;

class CCurvePoint final : public CSequenceBaseClass {
public:
    CCurvePoint();
    float m_x = 0.0f;  // posx
    float m_value = 0.0f;
    float m_inDx = 0.0f;  // handles, relative to the point
    float m_inDy = 0.0f;
    float m_outDx = 0.0f;
    float m_outDy = 0.0f;
};

enum AnimCurveType : int32_t {
    ANIMCURVE_LINEAR = 0,
    ANIMCURVE_CATMULL_ROM = 1,
    ANIMCURVE_BEZIER = 2,
};

struct BakedPoint {
    float x;
    float y;
};

class CAnimCurveChannel final : public CSequenceBaseClass {
public:
    CAnimCurveChannel();
    ~CAnimCurveChannel() override;
    bool Mark4GC(uint32_t* liveBitmap, int32_t bitmapSize) override;
    void UpdateDirtyNumber() override;

    // Rebuilds the baked list from the points.
    void Bake();
    // Empty baked list, or a point changed since the channel's change number.
    bool NeedsRebuild();
    // Re-bakes when needed; the channel then takes the last number handed out.
    void EnsureBaked();
    // The value at x, clamped to [0, 1].
    float Evaluate(float x);
    // Replaces the points (the channel keeps the array); empties the baked list.
    void SetPoints(CCurvePoint** points, int32_t count);
    void ClearBaked() { m_bakedCount = 0; }

    char* m_pName = nullptr;
    int32_t m_type = ANIMCURVE_LINEAR;
    int32_t m_iterations = 16;
    int32_t m_pointCount = 0;
    CCurvePoint** m_pPoints = nullptr;
    int32_t m_bakedCount = 0;
    int32_t m_bakedCapacity = 0;
    BakedPoint* m_pBaked = nullptr;

private:
    void AppendBaked(float x, float y);
    void BakeBezier();
    void BakeCatmullRom();
    int32_t m_rebuildCheckedAt = 0;
};

class CAnimCurve final : public CSequenceBaseClass {
public:
    CAnimCurve();
    ~CAnimCurve() override;
    bool Mark4GC(uint32_t* liveBitmap, int32_t bitmapSize) override;
    void UpdateDirtyNumber() override;
    void PreFree() override;
    void Free(bool keepMap) override;
    // Replaces the channels (the curve keeps the array).
    void SetChannels(CAnimCurveChannel** channels, int32_t count);
    // Re-bakes the curve channel when needed and appends its baked points to
    // the track channel as (x * xScale + xOffset, y * yScale).
    void AppendChannelPoints(CSequenceParameterTrack* track, int32_t curveChannel, int32_t trackChannel,
                             float xOffset, float xScale, float yScale);

    int32_t m_index = -1;  // slot in the curve table
    char* m_pName = nullptr;
    int32_t m_channelCount = 0;
    CAnimCurveChannel** m_pChannels = nullptr;
    uint8_t m_fromGameData = 0;
};

struct AnimCurveTable {
    int32_t count = 0;  // live entries
    int32_t length = 0;
    CAnimCurve** curves = nullptr;
};
extern AnimCurveTable g_AnimCurveTable;

// A new curve in the first empty slot (the table doubles from 1 when full), rooted.
CAnimCurve* AnimCurve_Create(AnimCurveTable* table);
// Empties the curve's slot and unroots it; a curve not in the table is left alone.
void AnimCurve_Remove(AnimCurveTable* table, CAnimCurve* curve);
CAnimCurve* AnimCurve_Get(const AnimCurveTable* table, int32_t index);
bool AnimCurve_Exists(int32_t index);
// Whether the curve object is held by the table.
bool AnimCurveTable_Contains(const CAnimCurve* curve);
int32_t AnimCurve_Find(const char* name);
// Unroots every curve and empties the table.
void AnimCurve_FreeAll();

// The ACRV chunk: every curve record into the slot of its position.
bool ACRV_Load(const ChunkView& chunk);

// A new curve in the given slot (the table grows to hold it), rooted; null
// when the slot is taken.
CAnimCurve* AnimCurve_CreateAt(AnimCurveTable* table, int32_t index);
// Reads a curve record at the file offset into the curve: with or without its
// leading name offset, then the channels and their points. The cursor moves
// past the record; false when the record does not fit in the file.
bool AnimCurve_ReadRecord(const ChunkView& chunk, uint32_t* cursor, CAnimCurve* curve, bool withName);

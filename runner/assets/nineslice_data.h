// A sprite's nine-slice settings as game code sees them: a struct of class
// "NineSlice" with the properties "left", "top", "right", "bottom", "enabled"
// and "tilemode" (five modes: left, top, right and bottom edges, centre).
#pragma once

#include <cstdint>

#include "runner/core/object/object_base.h"

class CNineSliceData : public OVObjectBase {
public:
    CNineSliceData();

    void Free(bool keepMap) override;
    void ThreadFree(bool keepMap, GCDecRefList* releaseList) override;

    int32_t left = 0, top = 0, right = 0, bottom = 0;
    bool enabled = false;
    int32_t tilemode[5] = {0, 0, 0, 0, 0};
    // Set by every border or mode change; cleared once the geometry is built again.
    bool geometryDirty = true;
};

// Forgets the shared prototype of the class (the collector has freed it).
void NineSliceData_Reset();

// Whether a reference names something that exists is answered by the
// subsystem that owns that kind of thing, above the value built-ins. Each
// owner fills its entry when its table is linked (a static initialiser in the
// file that holds the table); an entry left empty answers as an empty table
// does: no asset, no data structure, a count of 0, no instance id handed out
// yet.
#pragma once

#include <cstdint>

struct RValue;

// Asset kinds, as the high byte 0x01 of a reference's type code numbers them.
constexpr int32_t REF_ASSET_KINDS = 14;

// Kinds answered by a count: valid below it (and, as the count compares
// signed, for a negative index).
enum RefCountKind : int32_t {
    REF_COUNT_DBGREF,
    REF_COUNT_PARTICLE_SYSTEM_INSTANCE,
    REF_COUNT_PARTICLE_TYPE,
    REF_COUNT_BUFFER,
    REF_COUNT_VERTEX_BUFFER,
    REF_COUNT_VERTEX_FORMAT,
    REF_COUNT_SURFACE,
    REF_COUNT_KINDS
};

struct RefValidityHooks {
    // By asset kind; the script kind (6) is answered by the script layer below.
    bool (*assetExists[REF_ASSET_KINDS])(int32_t index) = {};
    int32_t (*count[REF_COUNT_KINDS])() = {};
    // The data-structure registry (runner/collections/ds_registry.cpp): ds_exists.
    bool (*dataStructureExists)(const RValue* reference, int32_t kind) = nullptr;
    bool (*timeSourceExists)(int32_t id) = nullptr;
    // The vertex-format registry (runner/gfx/batcher/vertex_formats.cpp): its
    // ids start at 0x1000000, so its count alone would refuse every format.
    bool (*vertexFormatExists)(int32_t id) = nullptr;
    // The last instance id handed out (runner/instance/instance_ids.cpp).
    const uint32_t* lastInstanceId = nullptr;
};
extern constinit RefValidityHooks g_RefValidityHooks;

// The vertex-format registry: a chained-bucket map from id to record with a
// one-entry cache of the record found last, and what the batcher and game
// shaders read from a format.
#include "runner/gfx/batcher/vertex_formats.h"

#include "runner/core/memory/memory_manager.h"
#include "runner/gfx/batcher/batcher.h"
#include "runner/gfx/shader/builtin_shaders.h"
#include "runner/lang/ref_validity_hooks.h"

namespace {

// One link of a bucket's chain. The node owns its record, and the id is copied into it so that a
// walk along the chain compares ids without reading the records.
struct FormatNode {
    FormatNode* next;
    uint32_t id;
    VertexFormatRecord* record;
};

// Ids are handed out in sequence, so their low bits spread them evenly.
constexpr uint32_t kBucketCount = 64;

// The cached pointer is either null or a record still linked in a bucket, so whatever frees a
// record has to clear it. nextNumber does not drop when a format is deleted, which keeps the ids
// of deleted formats from being handed out again straight away.
struct FormatRegistry {
    FormatNode* buckets[kBucketCount] = {};
    uint32_t mask = kBucketCount - 1;
    int32_t count = 0;
    VertexFormatRecord* cached = nullptr;
    uint32_t nextNumber = 0;
};
FormatRegistry s_registry;

// The record itself must come from new and its two arrays from the MM_ allocator, because each is
// released by the matching call. Unlinking the node is left to the caller.
void VertexFormat_FreeRecord(VertexFormatRecord* record)
{
    MM_Free(record->inputs);
    MM_Free(record->elements);
    delete record;
}

// Four floats have no case of their own: they share the default with every unknown type.
VertexFormat VertexType_DeviceFormat(uint32_t type)
{
    switch (type) {
    case VERTEX_TYPE_FLOAT1: return VertexFormat::Float1;
    case VERTEX_TYPE_FLOAT2: return VertexFormat::Float2;
    case VERTEX_TYPE_FLOAT3: return VertexFormat::Float3;
    case VERTEX_TYPE_COLOUR: return VertexFormat::UByte4Norm;
    case VERTEX_TYPE_UBYTE4: return VertexFormat::UByte4;
    default: return VertexFormat::Float4;
    }
}

// Each head is taken by reference and moved on before its node is freed, so the buckets end up
// null. The count and the cached record are left stale here; both callers reset them afterwards.
void VertexFormat_FreeNodes()
{
    for (FormatNode*& head : s_registry.buckets) {
        while (head != nullptr) {
            FormatNode* node = head;
            head = node->next;
            VertexFormat_FreeRecord(node->record);
            MM_Free(node);
        }
    }
}

}  // namespace

uint32_t VertexType_ComponentSize(uint32_t type) { return type >= 1 && type <= 6 ? 4 : 0; }
uint32_t VertexType_ComponentCount(uint32_t type)
{
    // Indexed by type. Together with the component size, type 3 gives 4 * 3 = 12 bytes and type 5,
    // the packed colour, gives 4 * 1 = 4. Type 0 and types above 6 give 0.
    static constexpr uint32_t kCounts[] = {0, 1, 2, 3, 4, 1, 1};
    return type <= 6 ? kCounts[type] : 0;
}
uint32_t VertexType_Size(uint32_t type) { return VertexType_ComponentSize(type) * VertexType_ComponentCount(type); }

VertexFormatRecord* VertexFormat_Get(uint32_t id)
{
    if (s_registry.cached != nullptr && s_registry.cached->id == id) return s_registry.cached;
    // Cleared before the walk, so an id that is not found returns null rather than the record of
    // an earlier call.
    s_registry.cached = nullptr;
    // The low six bits choose the bucket: 0x1000041 and 0x1000001 both land in bucket 1, and the
    // full id comparison tells them apart.
    for (FormatNode* node = s_registry.buckets[id & s_registry.mask]; node != nullptr; node = node->next) {
        if (node->id == id) {
            s_registry.cached = node->record;
            break;
        }
    }
    return s_registry.cached;
}

void VertexFormat_AddElement(VertexFormatRecord* record, uint32_t type, uint32_t usage, uint32_t bit)
{
    // Room grows 4, 8, 16 and so on. Growing may move the array, so a pointer to an element must
    // not be kept across this call.
    if (record->elementCount == record->elementCapacity) {
        record->elementCapacity = record->elementCapacity == 0 ? 4 : record->elementCapacity * 2;
        record->elements = static_cast<VertexElementRecord*>(MM_ReAlloc(
            record->elements, sizeof(VertexElementRecord) * static_cast<uint64_t>(record->elementCapacity)));
    }
    // Elements are packed without padding, each starting where the last one ended: float3, colour
    // and float2 get offsets 0, 12 and 16, and the stride ends at 24.
    const uint32_t offset = record->stride;
    record->elements[record->elementCount++] = {offset, type, usage, bit};
    // The checked writers mark finished elements by this bit, so each element of a format needs a
    // bit of its own. The usage is a shift count below and must stay under 32.
    record->elementMask |= bit;
    record->usageMask |= 1u << usage;
    record->stride = offset + VertexType_Size(type);
}

void VertexFormat_BuildInputElements(VertexFormatRecord* record)
{
    // Drops any earlier list, so the call can be repeated. A format without elements keeps a null
    // list, which the layout and element lookups treat as not found.
    MM_Free(record->inputs);
    record->inputs = nullptr;
    if (record->elementCount == 0) return;
    record->inputs = static_cast<VertexInputElement*>(
        MM_Alloc(sizeof(VertexInputElement) * static_cast<uint64_t>(record->elementCount)));
    for (int32_t i = 0; i < record->elementCount; ++i) {
        const VertexElementRecord& element = record->elements[i];
        uint32_t semanticIndex = 0;
        // The semantic index is the number of earlier elements with the same usage: texture
        // coordinate, colour, texture coordinate gives 0, 0, 1.
        for (int32_t j = 0; j < i; ++j) semanticIndex += record->elements[j].usage == element.usage ? 1 : 0;
        record->inputs[i] = {element.usage, semanticIndex, VertexType_DeviceFormat(element.type), element.offset};
    }
}

// Compares layouts, not ids, and the order of elements counts. A null never equals anything, not
// even another null, while two formats without elements are equal.
bool VertexFormat_Equal(const VertexFormatRecord* a, const VertexFormatRecord* b)
{
    if (a == nullptr || b == nullptr || a->elementCount != b->elementCount) return false;
    for (int32_t i = 0; i < a->elementCount; ++i) {
        const VertexElementRecord& x = a->elements[i];
        const VertexElementRecord& y = b->elements[i];
        if (x.offset != y.offset || x.type != y.type || x.usage != y.usage || x.bit != y.bit) return false;
    }
    return true;
}

// The registry takes ownership of the record, which is later freed by VertexFormat_Delete or with
// all the others. The new node goes to the front of its bucket's chain.
uint32_t VertexFormat_Register(VertexFormatRecord* record)
{
    record->id = VERTEX_FORMAT_ID_BASE | s_registry.nextNumber++;
    auto* node = static_cast<FormatNode*>(MM_Alloc(sizeof(FormatNode)));
    FormatNode*& head = s_registry.buckets[record->id & s_registry.mask];
    *node = {head, record->id, record};
    head = node;
    ++s_registry.count;
    VertexFormat_BuildInputElements(record);
    return record->id;
}

bool VertexFormat_Delete(uint32_t id)
{
    // Walks the address of each link rather than the node, so removing the head of a bucket and
    // removing a later node are the same assignment.
    for (FormatNode** link = &s_registry.buckets[id & s_registry.mask]; *link != nullptr; link = &(*link)->next) {
        FormatNode* node = *link;
        if (node->id != id) continue;
        // Must happen before the record is freed, or the next lookup would read freed memory
        // through the cache.
        if (s_registry.cached == node->record) s_registry.cached = nullptr;
        *link = node->next;
        VertexFormat_FreeRecord(node->record);
        MM_Free(node);
        --s_registry.count;
        return true;
    }
    return false;
}

int32_t VertexFormat_Count() { return s_registry.count; }

// A reference of this kind is valid while the registry holds its id.
static bool VertexFormatExists(int32_t id) { return VertexFormat_Get(static_cast<uint32_t>(id)) != nullptr; }
// The hooks are set as a side effect of initialising this constant, before any code here has to
// ask for it; its own value is not used.
[[maybe_unused]] static const bool s_vertexFormatRefsHooked =
    (g_RefValidityHooks.vertexFormatExists = VertexFormatExists,
     g_RefValidityHooks.count[REF_COUNT_VERTEX_FORMAT] = VertexFormat_Count, true);

void VertexFormat_FreeAll()
{
    // Drawing still queued may look its format up by id, so it is flushed while the records exist.
    // nextNumber is kept, so later formats do not start again from the ids just freed.
    Graphics::Flush();
    VertexFormat_FreeNodes();
    s_registry.count = 0;
    s_registry.cached = nullptr;
}

void VertexFormat_Reset()
{
    VertexFormat_ResetBuilder();
    VertexFormat_FreeNodes();
    // This also puts the id counter back to 0, so the next format registered gets 0x1000000 again.
    s_registry = FormatRegistry{};
}

bool BatcherFormats_Find(int32_t code, BatcherCustomFormat* out)
{
    const VertexFormatRecord* record = VertexFormat_Get(static_cast<uint32_t>(code));
    if (record == nullptr) return false;
    out->stride = record->stride;
    out->usageMask = record->usageMask;
    return true;
}

// The built-in programs read one position, colour, normal and texture
// coordinate each: the first element of each of those usages feeds them.
bool BatcherFormats_BuildLayout(int32_t code, VertexLayout* out)
{
    const VertexFormatRecord* record = VertexFormat_Get(static_cast<uint32_t>(code));
    if (record == nullptr || record->inputs == nullptr) return false;
    *out = VertexLayout{};
    for (int32_t i = 0; i < record->elementCount && out->count < RENDER_MAX_VERTEX_ELEMENTS; ++i) {
        const VertexInputElement& input = record->inputs[i];
        // Later elements of a usage are skipped, so a second texture coordinate does not take the
        // location of the first.
        if (input.semanticIndex != 0) continue;
        uint32_t location = 0;
        switch (input.usage) {
        case VERTEX_USAGE_POSITION: location = BUILTIN_ATTRIBUTE_POSITION; break;
        case VERTEX_USAGE_COLOUR: location = BUILTIN_ATTRIBUTE_COLOUR; break;
        case VERTEX_USAGE_NORMAL: location = BUILTIN_ATTRIBUTE_NORMAL; break;
        case VERTEX_USAGE_TEXCOORD: location = BUILTIN_ATTRIBUTE_TEXCOORD; break;
        default: continue;
        }
        out->elements[out->count++] = {location, input.format, input.offset};
    }
    // A format with none of the four usages yields an empty layout, which counts as failure.
    return out->count > 0;
}

bool VertexFormats_FindElement(int32_t format, int32_t usage, int32_t semanticIndex, VertexFormat* type,
                               uint32_t* offset)
{
    const VertexFormatRecord* record = VertexFormat_Get(static_cast<uint32_t>(format));
    if (record == nullptr || record->inputs == nullptr) return false;
    for (int32_t i = 0; i < record->elementCount; ++i) {
        const VertexInputElement& input = record->inputs[i];
        if (input.usage != static_cast<uint32_t>(usage) || input.semanticIndex != static_cast<uint32_t>(semanticIndex))
            continue;
        *type = input.format;
        *offset = input.offset;
        return true;
    }
    return false;
}

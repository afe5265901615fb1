/*
 * Builds, copies, assigns and releases values, and names their kinds and reference types. A string
 * shares a counted record that is freed when its count reaches zero; an array's count only serves
 * copy-on-write, and objects carry no count here, so both rely on the collector, which copies
 * inform through GC_WriteBarrier. Assignment releases the old payload through RValue_Release and
 * then writes the new one, with anything that release could destroy secured first.
 * g_ArrayCopyOnWrite and g_CurrentArrayOwner steer how arrays are counted and tagged.
 */
#include "runner/core/value/value.h"

#include <atomic>
#include <cstring>

#include "runner/core/gc/gc.h"
#include "runner/core/memory/memory_manager.h"

// Copying and freeing must see the same setting: a change between the two would leave an array's
// m_refCount too high or too low.
bool g_ArrayCopyOnWrite = true;
uint64_t g_CurrentArrayOwner = 0;
const char String_Empty[] = "";

// --- string records ----------------------------------------------------------------

namespace {

RefString* NewStringRecord()
{
    return static_cast<RefString*>(MemoryManager::Alloc(sizeof(RefString), __FILE__, __LINE__, true));
}

}  // namespace

void RefString::Release()
{
    // Releases from any thread: the count drops in one atomic step, so
    // exactly one releaser sees it reach zero and frees the record.
    if (std::atomic_ref<int32_t>(m_refCount).fetch_sub(1, std::memory_order_acq_rel) != 1) return;
    // Joined text lies inside the record's own block and wrapped text belongs to someone else, so
    // only a separate copy is freed here, and before the record that points to it.
    if (OwnsText() && m_pText != nullptr) MemoryManager::Free(m_pText);
    MemoryManager::Free(this);
}

// Lengths come from the caller, so zero bytes inside either text are copied too. "ab" and "cde"
// give one block of sizeof(RefString) + 6 bytes and a length of 5.
RefString* RefString_Join(const char* left, size_t leftLength, const char* right, size_t rightLength)
{
    const size_t length = leftLength + rightLength;
    auto* record =
        static_cast<RefString*>(MemoryManager::Alloc(sizeof(RefString) + length + 1, __FILE__, __LINE__, false));
    char* text = reinterpret_cast<char*>(record + 1);
    std::memcpy(text, left, leftLength);
    std::memcpy(text + leftLength, right, rightLength);
    text[length] = '\0';
    record->m_pText = text;
    record->m_refCount = 1;
    // Freed with the record.
    record->m_length = static_cast<uint32_t>(length) | RefString::NOT_OWNED;
    return record;
}

// --- construction ------------------------------------------------------------------

void RValue_InitUnset(RValue* value)
{
    // VALUE_UNSET has all 24 kind bits set; its low five bits are 31, which is outside
    // KIND_COUNTED_SET, so releasing an unset value does nothing.
    value->v64 = 0;
    value->kind = VALUE_UNSET;
}

void RValue_InitReal(RValue* value, double real)
{
    value->real = real;
    value->kind = VALUE_REAL;
}

void RValue_InitInt(RValue* value, int32_t integer)
{
    value->real = integer;
    value->kind = VALUE_REAL;
}

void RValue_InitBool(RValue* value, bool flag)
{
    // Held in the real field so that arithmetic can treat a bool like a number.
    value->real = flag ? 1.0 : 0.0;
    value->kind = VALUE_BOOL;
}

void RValue_InitObject(RValue* value, OVObjectBase* object)
{
    value->obj = object;
    value->kind = VALUE_OBJECT;
}

void RValue_InitRef(RValue* value, uint32_t packed)
{
    // The top byte is the asset kind and the low 24 bits the index: 0x01000005 becomes
    // REFTYPE_SPRITE with index 5. Kind 14 needs its own case because REFTYPE_OBJECT + 14 is not
    // the instance code.
    const uint32_t assetKind = (packed >> 24) & 0xff;
    const uint32_t typeCode = assetKind == PACKED_REF_INSTANCE_KIND ? REFTYPE_INSTANCE : REFTYPE_OBJECT + assetKind;
    RValue_InitRefTyped(value, typeCode, static_cast<int32_t>(packed & 0xffffff));
}

void RValue_InitString(RValue* value, const char* text)
{
    // The kind is set first so that each early return still leaves a string value, either without
    // a record or with a record that was given no text.
    value->kind = VALUE_STRING;
    RefString* record = NewStringRecord();
    value->str = record;
    if (record == nullptr) return;
    record->m_refCount = 1;
    if (text == nullptr) return;
    const size_t length = std::strlen(text);
    char* copy = static_cast<char*>(MemoryManager::Alloc(length + 1, __FILE__, __LINE__, false));
    if (copy == nullptr) return;
    std::memcpy(copy, text, length + 1);
    record->m_pText = copy;
    record->m_length = static_cast<uint32_t>(length);
}

// The text is kept by address, not copied, so it must stay in place and keep its length for as
// long as any value holds the record.
void RValue_WrapString(RValue* value, const char* text)
{
    value->kind = VALUE_STRING;
    RefString* record = NewStringRecord();
    value->str = record;
    if (record == nullptr) return;
    record->m_refCount = 1;
    if (text == nullptr) return;
    record->m_pText = const_cast<char*>(text);
    record->m_length = static_cast<uint32_t>(std::strlen(text)) | RefString::NOT_OWNED;
}

void RValue_CopyConstruct(RValue* destination, const RValue* source)
{
    destination->kind = source->kind;
    destination->flags = source->flags;
    if (RValue_IsCounted(RValue_Kind(source)))
        RValue_CopyRefPayload(destination, source);
    else
        destination->v64 = source->v64;
}

// --- references --------------------------------------------------------------------

namespace {

// An untagged array record is claimed by the scope that is writing arrays.
inline void TagArrayOwner(RefArray* array)
{
    if (array->m_ownerTag == 0) array->m_ownerTag = g_CurrentArrayOwner;
}

}  // namespace

void RValue_CopyRefPayload(RValue* destination, const RValue* source)
{
    switch (RValue_Kind(source)) {
    case VALUE_STRING:
        destination->str = source->str;
        if (source->str != nullptr) ++source->str->m_refCount;
        break;
    case VALUE_ARRAY: {
        RefArray* array = source->arr;
        destination->arr = array;
        if (array == nullptr) break;
        // Only copy-on-write needs the count; the array stays alive through its owner object, so
        // the barrier below runs under either setting.
        if (g_ArrayCopyOnWrite) {
            ++array->m_refCount;
            TagArrayOwner(array);
        }
        GC_WriteBarrier(GCContext_Top(), RefArray_OwnerObject(array));
        break;
    }
    case VALUE_OBJECT:
        destination->obj = source->obj;
        if (source->obj != nullptr) GC_WriteBarrier(GCContext_Top(), source->obj);
        break;
    default: destination->v64 = source->v64; break;
    }
}

void RValue_Free(RValue* value)
{
    switch (RValue_Kind(value)) {
    case VALUE_STRING:
        if (value->str != nullptr) value->str->Release();
        // The kind still says string, so clearing the pointer makes a second free of the same
        // value do nothing.
        value->v64 = 0;
        break;
    case VALUE_ARRAY:
        if (g_ArrayCopyOnWrite && value->arr != nullptr) {
            // The record is not freed at zero, and the pointer stays in the value, so a second
            // call would count the same holder down twice.
            --value->arr->m_refCount;
            TagArrayOwner(value->arr);
        }
        break;
    // RValue_Release skips this kind, which is not in KIND_COUNTED_SET, so it takes a direct call
    // to RValue_Free to delete the pointee.
    case VALUE_PTR:
        if ((value->flags & VALUE_FLAG_OWNED) != 0 && value->ptr != nullptr) {
            delete static_cast<ValueOwnedObject*>(value->ptr);
            value->ptr = nullptr;
        }
        break;
    default: break;
    }
}

// --- assignment --------------------------------------------------------------------

void RValue_Assign(RValue* destination, const RValue* source)
{
    // Without this test a string with one holder would be freed and then copied from.
    if (destination == source) return;
    // The source may live inside what the destination holds: read it before releasing.
    const RValue copy = *source;
    RValue_Release(destination);
    RValue_CopyConstruct(destination, &copy);
}

void RValue_AssignReal(RValue* value, double real)
{
    RValue_Release(value);
    RValue_InitReal(value, real);
}

void RValue_AssignInt(RValue* value, int32_t integer)
{
    RValue_Release(value);
    RValue_InitInt(value, integer);
}

void RValue_AssignInt64(RValue* value, int64_t integer)
{
    RValue_Release(value);
    value->v64 = integer;
    value->kind = VALUE_INT64;
}

void RValue_AssignBool(RValue* value, bool flag)
{
    RValue_Release(value);
    RValue_InitBool(value, flag);
}

void RValue_SetString(RValue* value, const char* text)
{
    // The text may belong to the record the value holds now, so the copy is made
    // before that record is released.
    RValue fresh;
    RValue_InitUndefined(&fresh);
    RValue_InitString(&fresh, text);
    // The plain copy that follows hands fresh's one reference to value, so fresh must not be
    // released as well.
    RValue_Release(value);
    *value = fresh;
    value->flags = 0;
}

void RValue_SetStringRecord(RValue* value, RefString* record)
{
    // The built-in variable keeps using its record, so the value counts a reference to it.
    if (record != nullptr) ++record->m_refCount;
    // Counting first matters when value is the record's only holder already: the count goes 1, 2,
    // 1 instead of reaching zero and freeing it.
    RValue_Release(value);
    value->flags = 0;
    value->kind = VALUE_STRING;
    value->str = record;
}

// --- accessors ---------------------------------------------------------------------

const char* RValue_KindName(const RValue* value)
{
    // Indexed by kind number, so the order must follow RValueKind: VALUE_INT64 is 10 and names[10]
    // is "int64".
    static const char* const names[] = {"number", "string", "array",    "ptr",   "vec3",  "undefined",
                                        "struct", "int32",  "vec4",     "vec44", "int64", "accessor",
                                        "null",   "bool",   "iterator", "ref"};
    const uint32_t kind = RValue_Kind(value);
    // Methods share kind 6 with structs, so the table alone would call them "struct".
    if (kind == VALUE_OBJECT && Object_IsMethod(value->obj)) return "method";
    return kind < sizeof(names) / sizeof(names[0]) ? names[kind] : "unknown";
}

const char* RValue_GetStringOrEmpty(const RValue* value)
{
    if (RValue_Kind(value) != VALUE_STRING || value->str == nullptr) return String_Empty;
    return value->str->m_pText;
}

const char* RValue_TextOrEmpty(const RValue* value)
{
    const char* text = RValue_GetStringOrEmpty(value);
    return text != nullptr ? text : String_Empty;
}

namespace {

struct RefTypeInfo {
    const char* name;
    uint32_t code;
};

// Searched in both directions, by code and by name, so a code added to RefType needs a row here to
// be printed or parsed.
constexpr RefTypeInfo kRefTypes[] = {
    {"instance", REFTYPE_INSTANCE},
    {"ds_list", REFTYPE_DS_LIST},
    {"ds_map", REFTYPE_DS_MAP},
    {"ds_grid", REFTYPE_DS_GRID},
    {"ds_queue", REFTYPE_DS_QUEUE},
    {"ds_stack", REFTYPE_DS_STACK},
    {"ds_priority", REFTYPE_DS_PRIORITY},
    {"object", REFTYPE_OBJECT},
    {"sprite", REFTYPE_SPRITE},
    {"sound", REFTYPE_SOUND},
    {"room", REFTYPE_ROOM},
    {"background", REFTYPE_BACKGROUND},
    {"path", REFTYPE_PATH},
    {"script", REFTYPE_SCRIPT},
    {"font", REFTYPE_FONT},
    {"timeline", REFTYPE_TIMELINE},
    {"tiles", REFTYPE_TILES},
    {"shader", REFTYPE_SHADER},
    {"sequence", REFTYPE_SEQUENCE},
    {"animcurve", REFTYPE_ANIMCURVE},
    {"particle system resource", REFTYPE_PARTICLE_SYSTEM_RESOURCE},
    {"dbgref", REFTYPE_DBGREF},
    {"particle system instance", REFTYPE_PARTICLE_SYSTEM_INSTANCE},
    {"particle emitter", REFTYPE_PARTICLE_EMITTER},
    {"particle type", REFTYPE_PARTICLE_TYPE},
    {"buffer", REFTYPE_BUFFER},
    {"vertex buffer", REFTYPE_VERTEX_BUFFER},
    {"vertex format", REFTYPE_VERTEX_FORMAT},
    {"surface", REFTYPE_SURFACE},
    {"time source", REFTYPE_TIME_SOURCE},
};

}  // namespace

const char* RefType_Name(uint32_t typeCode)
{
    for (const RefTypeInfo& row : kRefTypes)
        if (row.code == typeCode) return row.name;
    return "unknown";
}

int32_t RefType_FromName(const char* name)
{
    if (name == nullptr) return -1;
    for (const RefTypeInfo& row : kRefTypes)
        if (std::strcmp(row.name, name) == 0) return static_cast<int32_t>(row.code);
    // No code collides with -1: the largest, 0x8000005, is positive as an int32.
    return -1;
}

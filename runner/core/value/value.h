// RValue: the 16-byte value that game code and every built-in pass around.
//
// A value is a plain record, copied by value. Strings and arrays behind a
// value live in shared records; structs, methods and the owners of arrays
// belong to the collector. Construction (Init*) writes into raw storage;
// assignment (Assign*, Set*) releases what the target held first.
#pragma once

#include <cstddef>
#include <cstdint>

class OVObjectBase;
class GCArrayThing;
struct RefString;
struct RefArray;

enum RValueKind : uint32_t {
    VALUE_REAL = 0,
    VALUE_STRING = 1,
    VALUE_ARRAY = 2,
    VALUE_PTR = 3,
    VALUE_VEC3 = 4,
    VALUE_UNDEFINED = 5,
    VALUE_OBJECT = 6,
    VALUE_INT32 = 7,
    VALUE_VEC4 = 8,
    VALUE_VEC44 = 9,
    VALUE_INT64 = 10,
    VALUE_ACCESSOR = 11,
    VALUE_NULL = 12,
    VALUE_BOOL = 13,
    VALUE_ITERATOR = 14,
    VALUE_REF = 15,
    VALUE_UNSET = 0x00ffffff,
};

constexpr uint32_t KIND_MASK = 0x00ffffff;
// Kinds whose copies take a reference or run the write barrier: string, array, object.
constexpr uint32_t KIND_COUNTED_SET = 0x46;
// On a pointer value: the value owns the pointee and deletes it when freed.
constexpr uint32_t VALUE_FLAG_OWNED = 0x8;

// Base of whatever an owning pointer value (kind 3 with VALUE_FLAG_OWNED) points at:
// RValue_Free destroys it through this virtual destructor.
class ValueOwnedObject {
public:
    virtual ~ValueOwnedObject() = default;
};

struct RValue {
    union {
        double real;
        int32_t v32;
        int64_t v64;
        void* ptr;
        RefString* str;
        RefArray* arr;
        OVObjectBase* obj;
    };
    uint32_t flags;
    uint32_t kind;
};
static_assert(sizeof(RValue) == 16, "RValue is two machine words");

inline uint32_t RValue_Kind(const RValue* value) { return value->kind & KIND_MASK; }
inline bool RValue_IsCounted(uint32_t kind) { return ((1u << (kind & 31)) & KIND_COUNTED_SET) != 0; }

// The record behind a string value.
struct RefString {
    static constexpr uint32_t NOT_OWNED = 0x80000000u;

    char* m_pText;
    int32_t m_refCount;
    uint32_t m_length;  // bit 31: the text is not freed on its own (a wrapped constant, or text in the record's block)

    const char* Text() const { return m_pText; }
    uint32_t Length() const { return m_length & ~NOT_OWNED; }
    bool OwnsText() const { return (m_length & NOT_OWNED) == 0; }
    // Drops one holder without a value; frees the record (and owned text) at zero.
    void Release();
};

// The record behind an array value; its owner object keeps it and its items alive.
struct RefArray {
    static constexpr uint32_t FLAG_IMMUTABLE = 0x1;

    GCArrayThing* m_pOwner;
    RValue* m_pItems;
    uint64_t m_ownerTag;
    int32_t m_refCount;
    uint32_t m_flags;
    int32_t m_length;
};

// Copy-on-write of arrays; fixed once the game's options are read.
extern bool g_ArrayCopyOnWrite;
// Tag of the scope currently writing arrays.
extern uint64_t g_CurrentArrayOwner;
// The shared empty text.
extern const char String_Empty[];

// --- construction into raw storage -------------------------------------------------

void RValue_InitUnset(RValue* value);
void RValue_InitReal(RValue* value, double real);
void RValue_InitInt(RValue* value, int32_t integer);
void RValue_InitBool(RValue* value, bool flag);
void RValue_InitObject(RValue* value, OVObjectBase* object);
void RValue_InitRef(RValue* value, uint32_t packed);
void RValue_InitString(RValue* value, const char* text);
// A new record with one reference whose text is the left text followed by the
// right, made once at its full length in the record's own block.
RefString* RefString_Join(const char* left, size_t leftLength, const char* right, size_t rightLength);
void RValue_WrapString(RValue* value, const char* text);
void RValue_CopyConstruct(RValue* destination, const RValue* source);

inline void RValue_InitUndefined(RValue* value)
{
    value->v64 = 0;
    value->flags = 0;
    value->kind = VALUE_UNDEFINED;
}

// A 32-bit integer value (kind 7), not a real.
inline void RValue_InitInt32(RValue* value, int32_t integer)
{
    value->v64 = 0;
    value->v32 = integer;
    value->flags = 0;
    value->kind = VALUE_INT32;
}

// --- assignment --------------------------------------------------------------------

void RValue_Assign(RValue* destination, const RValue* source);
void RValue_AssignReal(RValue* value, double real);
void RValue_AssignInt(RValue* value, int32_t integer);
void RValue_AssignInt64(RValue* value, int64_t integer);
void RValue_AssignBool(RValue* value, bool flag);
void RValue_SetString(RValue* value, const char* text);
void RValue_SetStringRecord(RValue* value, RefString* record);

// --- references --------------------------------------------------------------------

// The destination's kind and flags are set already; takes the reference of the payload.
void RValue_CopyRefPayload(RValue* destination, const RValue* source);
// Releases what the value holds; an owned pointer is deleted. Kind and flags stay.
void RValue_Free(RValue* value);

// The value's destructor: only counted kinds release anything.
inline void RValue_Release(RValue* value)
{
    if (RValue_IsCounted(RValue_Kind(value))) RValue_Free(value);
}

// --- accessors ---------------------------------------------------------------------

const char* RValue_KindName(const RValue* value);
// True for method objects (object kind 3); their values are named "method".
bool Object_IsMethod(const OVObjectBase* object);
const char* RValue_GetStringOrEmpty(const RValue* value);
// The same, with a string record that holds no text read as the empty text:
// for callers that hand the text on to what cannot take null.
const char* RValue_TextOrEmpty(const RValue* value);

// Reference values: index in the low 32 bits, type code in the high 32 bits.
enum RefType : uint32_t {
    REFTYPE_INSTANCE = 0x4000001,
    REFTYPE_DS_LIST = 0x2000001,
    REFTYPE_DS_MAP = 0x2000002,
    REFTYPE_DS_GRID = 0x2000004,
    REFTYPE_DS_QUEUE = 0x2000008,
    REFTYPE_DS_STACK = 0x2000010,
    REFTYPE_DS_PRIORITY = 0x2000020,
    REFTYPE_OBJECT = 0x1000000,
    REFTYPE_SPRITE = 0x1000001,
    REFTYPE_SOUND = 0x1000002,
    REFTYPE_ROOM = 0x1000003,
    REFTYPE_BACKGROUND = 0x1000004,
    REFTYPE_PATH = 0x1000005,
    REFTYPE_SCRIPT = 0x1000006,
    REFTYPE_FONT = 0x1000007,
    REFTYPE_TIMELINE = 0x1000008,
    REFTYPE_TILES = 0x1000009,
    REFTYPE_SHADER = 0x100000a,
    REFTYPE_SEQUENCE = 0x100000b,
    REFTYPE_ANIMCURVE = 0x100000c,
    REFTYPE_PARTICLE_SYSTEM_RESOURCE = 0x100000d,
    REFTYPE_DBGREF = 0x4000002,
    REFTYPE_PARTICLE_SYSTEM_INSTANCE = 0x4000004,
    REFTYPE_PARTICLE_EMITTER = 0x4000008,
    REFTYPE_PARTICLE_TYPE = 0x4000010,
    REFTYPE_BUFFER = 0x8000001,
    REFTYPE_VERTEX_BUFFER = 0x8000002,
    REFTYPE_VERTEX_FORMAT = 0x8000003,
    REFTYPE_SURFACE = 0x8000004,
    REFTYPE_TIME_SOURCE = 0x8000005,
};

// Asset kind 14 in a packed reference constant stands for an instance.
constexpr uint32_t PACKED_REF_INSTANCE_KIND = 14;

inline uint32_t RValue_RefType(const RValue* value)
{
    return static_cast<uint32_t>(static_cast<uint64_t>(value->v64) >> 32);
}
inline int32_t RValue_RefIndex(const RValue* value) { return value->v32; }
inline void RValue_InitRefTyped(RValue* value, uint32_t typeCode, int32_t index)
{
    value->v64 = static_cast<int64_t>((static_cast<uint64_t>(typeCode) << 32) | static_cast<uint32_t>(index));
    value->kind = VALUE_REF;
}

const char* RefType_Name(uint32_t typeCode);
// -1 when no row has that name (case-sensitive).
int32_t RefType_FromName(const char* name);

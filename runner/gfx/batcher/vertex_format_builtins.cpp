// The vertex_format_* built-ins: a format is begun, given its elements in
// memory order, and ended into the registry.
#include "runner/core/array/array_thing.h"
#include "runner/core/error/error.h"
#include "runner/core/memory/memory_manager.h"
#include "runner/core/object/object_base.h"
#include "runner/core/object/plain_struct.h"
#include "runner/core/object/struct_building.h"
#include "runner/core/value/value.h"
#include "runner/gfx/batcher/batcher.h"
#include "runner/gfx/batcher/vertex_builtins.h"
#include "runner/gfx/batcher/vertex_formats.h"
#include "runner/script/argument_getters.h"

namespace {

// The format under construction and the bit its next element gets: 1 after
// begin, doubled at each element, 0 once 32 elements are in.
VertexFormatRecord* s_building = nullptr;
uint32_t s_nextBit = 0;

// Shared by the fixed add built-ins; the name is used for the messages alone.
void VertexFormat_AddNamed(const char* name, uint32_t type, uint32_t usage)
{
    if (s_building == nullptr) {
        Error_Show("%s(): haven't started a new format.", name);
        return;
    }
    if (s_nextBit == 0) {
        Error_Show("%s(): Too many elements", name);
        return;
    }
    VertexFormat_AddElement(s_building, type, usage, s_nextBit);
    // The bit runs from 1 to 1 << 31 for the 32nd element. The next shift pushes it out of the
    // 32-bit value, leaving the 0 that is refused above.
    s_nextBit <<= 1;
}

void VertexFormatNewStruct(RValue* value)
{
    // The old value is released before the struct replaces it, so the value passed in must already
    // be initialised.
    RValue_Release(value);
    RValue_SetNewStruct(value);
    Struct_InitObject(value);
}

uint32_t VertexFormatIdOf(RValue* args) { return static_cast<uint32_t>(Arg_GetRef(args, 0, REFTYPE_VERTEX_FORMAT)); }

}  // namespace

void VertexFormat_ResetBuilder()
{
    // A format begun but not ended belongs to this file alone, so its element array and record are
    // freed here. Without the reset, the next vertex_format_begin would be refused as one still
    // under construction.
    if (s_building != nullptr) {
        MM_Free(s_building->elements);
        delete s_building;
    }
    s_building = nullptr;
    s_nextBit = 0;
}

void F_VertexFormatBegin(RValue& result, CInstance*, CInstance*, int32_t argc, RValue*)
{
    RValue_InitReal(&result, -1.0);
    if (argc != 0) {
        Error_Show("vertex_format_begin(): Illegal argument count");
        return;
    }
    // One format can be under construction at a time, as the builder is a single static. A refused
    // begin leaves the current one untouched.
    if (s_building != nullptr) {
        Error_Show("vertex_format_begin(): Can't start a new format, still creating another one.");
        return;
    }
    s_building = new VertexFormatRecord();
    s_nextBit = 1;
}

void F_VertexFormatAddPosition(RValue&, CInstance*, CInstance*, int32_t, RValue*)
{
    VertexFormat_AddNamed("vertex_format_add_position", VERTEX_TYPE_FLOAT2, VERTEX_USAGE_POSITION);
}
void F_VertexFormatAddPosition3d(RValue&, CInstance*, CInstance*, int32_t, RValue*)
{
    VertexFormat_AddNamed("vertex_format_add_position_3d", VERTEX_TYPE_FLOAT3, VERTEX_USAGE_POSITION);
}
void F_VertexFormatAddColour(RValue&, CInstance*, CInstance*, int32_t, RValue*)
{
    VertexFormat_AddNamed("vertex_format_add_colour", VERTEX_TYPE_COLOUR, VERTEX_USAGE_COLOUR);
}
void F_VertexFormatAddNormal(RValue&, CInstance*, CInstance*, int32_t, RValue*)
{
    VertexFormat_AddNamed("vertex_format_add_normal", VERTEX_TYPE_FLOAT3, VERTEX_USAGE_NORMAL);
}
void F_VertexFormatAddTexcoord(RValue&, CInstance*, CInstance*, int32_t, RValue*)
{
    VertexFormat_AddNamed("vertex_format_add_textcoord", VERTEX_TYPE_FLOAT2, VERTEX_USAGE_TEXCOORD);
}

// With no format under construction there is nothing to add to: reported
// as the named adds report it. Past 32 elements the bit is 0 and the element
// still goes in, as it has no element count check of its own.
void F_VertexFormatAddCustom(RValue&, CInstance*, CInstance*, int32_t, RValue* args)
{
    const int32_t type = Arg_GetInt32(args, 0);
    int32_t usage = Arg_GetInt32(args, 1);
    // Type and usage are checked before the builder, so a bad number is reported even when no
    // format has been started.
    if (type < 1 || type > 6) {
        Error_Show("vertex_format_add_custom(): illegal types");
        return;
    }
    if (usage < 1 || usage > static_cast<int32_t>(VERTEX_USAGE_LAST)) {
        Error_Show("vertex_format_add_custom(): illegal usage");
        return;
    }
    // Usages 5 and 6 pass the range check but are stored as texture coordinates.
    if (usage == 5 || usage == 6) usage = VERTEX_USAGE_TEXCOORD;
    if (s_building == nullptr) {
        Error_Show("vertex_format_add_custom(): haven't started a new format.");
        return;
    }
    VertexFormat_AddElement(s_building, static_cast<uint32_t>(type), static_cast<uint32_t>(usage), s_nextBit);
    s_nextBit <<= 1;
}

void F_VertexFormatEnd(RValue& result, CInstance*, CInstance*, int32_t, RValue*)
{
    if (s_building == nullptr) {
        Error_Show("vertex_format_end(): Can't end format, you haven't started one yet.");
        return;
    }
    // The finished record is handed to the registry and the pointer dropped without freeing it.
    // Clearing the builder lets the next vertex_format_begin succeed.
    const uint32_t id = VertexFormat_Register(s_building);
    s_building = nullptr;
    s_nextBit = 0;
    RValue_Release(&result);
    RValue_InitRefTyped(&result, REFTYPE_VERTEX_FORMAT, static_cast<int32_t>(id));
}

void F_VertexFormatDelete(RValue&, CInstance*, CInstance*, int32_t, RValue* args)
{
    const uint32_t id = VertexFormatIdOf(args);
    // Batched vertices carry their format's id until they are drawn, so they are flushed while the
    // format still exists.
    Graphics::Flush();
    VertexFormat_Delete(id);
}

void F_VertexFormatGetInfo(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    const VertexFormatRecord* record = VertexFormat_Get(VertexFormatIdOf(args));
    // An unknown format returns with the result untouched and no message.
    if (record == nullptr) return;
    VertexFormatNewStruct(&result);
    OVObjectBase* info = result.obj;
    OVObjectBase_SetMemberInt(info, "stride", static_cast<int32_t>(record->stride), 0);
    OVObjectBase_SetMemberInt(info, "num_elements", record->elementCount, 0);
    RValue elements;
    elements.arr = Array_Create();
    elements.flags = 0;
    elements.kind = VALUE_ARRAY;
    // The array is put together by hand, so its owner tag is set here from the current array
    // owner.
    elements.arr->m_ownerTag = g_CurrentArrayOwner;
    const int32_t count = record->elementCount;
    // A format without elements keeps an empty array with no item block.
    if (count > 0) {
        elements.arr->m_pItems = static_cast<RValue*>(MM_AllocClear(sizeof(RValue) * static_cast<uint64_t>(count)));
        elements.arr->m_length = count;
    }
    for (int32_t i = 0; i < count; ++i) {
        const VertexElementRecord& element = record->elements[i];
        RValue* item = &elements.arr->m_pItems[i];
        // VertexFormatNewStruct releases the value it is given, so the slot is first made a valid
        // undefined.
        RValue_InitUndefined(item);
        VertexFormatNewStruct(item);
        OVObjectBase_SetMemberInt(item->obj, "usage", static_cast<int32_t>(element.usage), 0);
        OVObjectBase_SetMemberInt(item->obj, "type", static_cast<int32_t>(element.type), 0);
        // The size is worked out from the type, as with a 12-byte three-float element; the offset
        // is the one stored in the element.
        OVObjectBase_SetMemberInt(item->obj, "size", static_cast<int32_t>(VertexType_Size(element.type)), 0);
        OVObjectBase_SetMemberInt(item->obj, "offset", static_cast<int32_t>(element.offset), 0);
    }
    OVObjectBase_SetMemberValue(info, "elements", &elements, 0);
    // Lets go of the local reference once the struct has its member; the array then lives on
    // through the returned struct.
    RValue_Release(&elements);
}

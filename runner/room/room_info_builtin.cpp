// room_get_info's struct: a room asset's settings, then (each when asked) its
// eight views, its layers with their effects, elements and tilemap cells,
// and its instance records. Keys are added in a fixed order; "integer"
// values are numbers made from 32-bit integers.
#include <algorithm>
#include <cstdint>

#include "runner/core/array/array_access.h"
#include "runner/core/array/array_thing.h"
#include "runner/core/gc/gc.h"
#include "runner/core/object/object_base.h"
#include "runner/core/object/plain_struct.h"
#include "runner/core/object/struct_building.h"
#include "runner/core/value/conversions.h"
#include "runner/instance/object/object_def.h"
#include "runner/lang/type_builtins.h"
#include "runner/room/layer.h"
#include "runner/room/layer/layer_runtime.h"
#include "runner/room/room.h"
#include "runner/room/room_asset_builtins.h"
#include "runner/script/code.h"

namespace {


void RoomInfo_NewStruct(RValue* value)
{
    RValue_SetNewStruct(value);
    Struct_InitObject(value);
}

// A new array of count undefined items, set as the member; the array is
// returned to be filled in place (the member holds it alive).
RefArray* RoomInfo_NewArrayMember(OVObjectBase* owner, const char* key, int32_t count)
{
    RValue value;
    value.arr = Array_Create();
    value.arr->m_ownerTag = g_CurrentArrayOwner;
    value.flags = 0;
    value.kind = VALUE_ARRAY;
    // Growing to the last index makes all the items at once, so callers can write to m_pItems[i]
    // directly; a count of 3 grows to index 2. A count of 0 leaves the array empty.
    if (count > 0) Array_GrowToInclude(value.arr, count - 1);
    RefArray* array = value.arr;
    OVObjectBase_SetMemberValue(owner, key, &value, 0);
    // Gives back the local reference only, leaving the member as the array's holder; without this
    // the array would keep one reference too many.
    RValue_Release(&value);
    return array;
}

// Item i of an array made above, as a new struct.
OVObjectBase* RoomInfo_StructItem(RefArray* array, int32_t i)
{
    // Writes straight into the item, so i has to be below the count the array was made with. The
    // returned pointer is borrowed and is good only as long as the item holds the struct.
    RoomInfo_NewStruct(&array->m_pItems[i]);
    return array->m_pItems[i].obj;
}

void RoomInfo_Int(OVObjectBase* o, const char* key, int32_t value) { OVObjectBase_SetMemberInt(o, key, value, 0); }
// Keeps the same 32 bits but as a signed number, so a colour with its top bit set comes out
// negative: 0xFF0000FF becomes -16776961.
void RoomInfo_Colour(OVObjectBase* o, const char* key, uint32_t value) { RoomInfo_Int(o, key, static_cast<int32_t>(value)); }
void RoomInfo_Real(OVObjectBase* o, const char* key, double value) { OVObjectBase_SetMemberReal(o, key, value, 0); }
void RoomInfo_Bool(OVObjectBase* o, const char* key, bool value) { OVObjectBase_SetMemberBool(o, key, value, 0); }
// A null text is stored as an empty one, so the key exists either way.
void RoomInfo_Text(OVObjectBase* o, const char* key, const char* value)
{
    OVObjectBase_SetMemberString(o, key, value != nullptr ? value : "", 0);
}

// Code is reported as its index plus 100000, so index 12 gives 100012, and -1 means there is none.
int32_t RoomInfo_CodeId(const CCode* code) { return code != nullptr ? 100000 + code->m_codeIndex : -1; }

// The function index of a method value; -1 for anything else.
int32_t RoomInfo_FunctionId(const RValue* value)
{
    // The kind is tested first because obj only means something in an object value.
    if (RValue_Kind(value) != VALUE_OBJECT || !Object_IsMethod(value->obj)) return -1;
    return Method_GetIndex(value);
}

void RoomInfo_Settings(OVObjectBase* info, const CRoom* room)
{
    RoomInfo_Int(info, "width", room->m_width);
    RoomInfo_Int(info, "height", room->m_height);
    RoomInfo_Bool(info, "persistent", room->m_persistent);
    RoomInfo_Colour(info, "colour", room->m_colour);
    RoomInfo_Int(info, "creationCode", RoomInfo_CodeId(room->m_pCreationCode));
    RoomInfo_Bool(info, "physicsWorld", room->m_physicsWorldEnabled);
    RoomInfo_Int(info, "physicsGravityX", room->m_gravityX);
    RoomInfo_Int(info, "physicsGravityY", room->m_gravityY);
    RoomInfo_Real(info, "physicsPixToMeters", room->m_pixelsToMetres);
    RoomInfo_Bool(info, "enableViews", room->m_enableViews);
    RoomInfo_Bool(info, "clearDisplayBuffer", room->m_clearDisplayBuffer);
    RoomInfo_Bool(info, "clearViewportBackground", room->m_clearViewportBackground);
}

// Lists every view slot, visible or not, so a view's position in the array is its index. The
// border and speed fields swap X and Y for h and v: borderX becomes "hborder" and speedY becomes
// "vspeed".
void RoomInfo_Views(OVObjectBase* info, const CRoom* room)
{
    RefArray* views = RoomInfo_NewArrayMember(info, "views", kRoomViewCount);
    for (int32_t i = 0; i < kRoomViewCount; ++i) {
        const RoomView& view = room->m_Views[i];
        OVObjectBase* o = RoomInfo_StructItem(views, i);
        RoomInfo_Bool(o, "visible", view.visible);
        RoomInfo_Real(o, "xview", view.viewX);
        RoomInfo_Real(o, "yview", view.viewY);
        RoomInfo_Real(o, "wview", view.viewWidth);
        RoomInfo_Real(o, "hview", view.viewHeight);
        RoomInfo_Int(o, "xport", view.portX);
        RoomInfo_Int(o, "yport", view.portY);
        RoomInfo_Int(o, "wport", view.portWidth);
        RoomInfo_Int(o, "hport", view.portHeight);
        RoomInfo_Int(o, "hborder", view.borderX);
        RoomInfo_Int(o, "vborder", view.borderY);
        RoomInfo_Int(o, "hspeed", view.speedX);
        RoomInfo_Int(o, "vspeed", view.speedY);
        RoomInfo_Int(o, "object", view.followObject);
        RoomInfo_Int(o, "cameraID", view.cameraId);
    }
}

// Reads the values as a packed block whose item size depends on the parameter's type. A null block
// or a negative count gives an empty array, so the "values" key is present in either case.
void RoomInfo_EffectParamValues(OVObjectBase* o, const EffectParam& param)
{
    const int32_t count = param.values != nullptr ? std::max(param.count, 0) : 0;
    RefArray* values = RoomInfo_NewArrayMember(o, "values", count);
    for (int32_t i = 0; i < count; ++i) {
        RValue* item = &values->m_pItems[i];
        switch (param.type) {
        // Floats and integers both come out as reals, and a double holds any 32-bit integer
        // exactly. Item 2 of a float parameter is read 8 bytes into the block.
        case EFFECT_PARAM_FLOAT: RValue_InitReal(item, static_cast<const float*>(param.values)[i]); break;
        case EFFECT_PARAM_INT: RValue_InitReal(item, static_cast<const int32_t*>(param.values)[i]); break;
        // Booleans take one byte each, and any non-zero byte counts as true.
        case EFFECT_PARAM_BOOL: RValue_InitBool(item, static_cast<const uint8_t*>(param.values)[i] != 0); break;
        // Here the block holds pointers to the texts, and a single one may be null.
        case EFFECT_PARAM_STRING: {
            const char* text = static_cast<char* const*>(param.values)[i];
            RValue_InitString(item, text != nullptr ? text : "");
            break;
        }
        // An item of another type stays undefined, as the array made it.
        default: break;
        }
    }
}

void RoomInfo_EffectInfo(OVObjectBase* layerInfo, const CLayerEffectInfo& effect)
{
    RValue value;
    RoomInfo_NewStruct(&value);
    OVObjectBase* o = value.obj;
    // Attached to the layer's struct before it is filled: o stays valid after the release because
    // the member keeps the object, and whatever is added later can be reached from the root
    // struct.
    OVObjectBase_SetMemberValue(layerInfo, "effectInfo", &value, 0);
    RValue_Release(&value);
    RoomInfo_Text(o, "name", effect.name);
    RoomInfo_Bool(o, "singleLayerOnly", effect.singleLayerOnly);
    const int32_t count = effect.params != nullptr ? std::max(effect.paramCount, 0) : 0;
    RefArray* params = RoomInfo_NewArrayMember(o, "effectParams", count);
    for (int32_t i = 0; i < count; ++i) {
        OVObjectBase* p = RoomInfo_StructItem(params, i);
        RoomInfo_Text(p, "name", effect.params[i].name);
        RoomInfo_EffectParamValues(p, effect.params[i]);
    }
}

void RoomInfo_TilemapCells(OVObjectBase* o, const CLayerTilemapElement& tilemap)
{
    // Multiplied in 64 bits, as two large sides overflow 32: 70000 by 70000 is 4900000000, which
    // the next step cuts to 2147483647. A negative side counts as 0.
    const int64_t count = int64_t{std::max(tilemap.width, 0)} * std::max(tilemap.height, 0);
    // Cells beyond what an array holds are not listed.
    const auto listed = static_cast<int32_t>(std::min<int64_t>(count, INT32_MAX));
    RefArray* tiles = RoomInfo_NewArrayMember(o, "tiles", listed);
    // Leaves before the cells are unpacked, with an empty "tiles" array already set.
    if (listed == 0) return;
    // Unpacked within the record's own bytes: a short record gives zeros
    // past its end (and its size-mismatch line).
    uint32_t* cells = Tilemap_LiveCells(&tilemap);
    for (int32_t i = 0; i < listed; ++i) {
        // Widened from an unsigned value, so a cell with its top bit set stays positive:
        // 0x80000001 becomes 2147483649. A signed 32-bit item would turn it negative.
        tiles->m_pItems[i].v64 = cells[i];
        tiles->m_pItems[i].flags = 0;
        tiles->m_pItems[i].kind = VALUE_INT64;
    }
    // The unpacked cells belong to this function. The items hold copies of them, so the block can
    // go now.
    delete[] cells;
}

// The element's type decides which class it is cast to, and the casts are unchecked, so type and
// class have to agree. A type without a case adds nothing to the common keys that
// RoomInfo_Elements has already written.
void RoomInfo_ElementKeys(OVObjectBase* o, const CLayerElementBase* element, bool tilemapData)
{
    switch (element->type) {
    case LAYER_ELEMENT_BACKGROUND: {
        const CLayerBackgroundData* b = static_cast<const CLayerBackgroundElement*>(element)->background;
        // Without its data the element keeps just the common keys, so readers cannot count on
        // "visible" being there.
        if (b == nullptr) break;
        RoomInfo_Bool(o, "visible", b->visible);
        RoomInfo_Int(o, "sprite_index", b->sprite_index);
        RoomInfo_Bool(o, "htiled", b->htiled);
        RoomInfo_Bool(o, "vtiled", b->vtiled);
        RoomInfo_Real(o, "xscale", b->xscale);
        RoomInfo_Real(o, "yscale", b->yscale);
        RoomInfo_Bool(o, "stretch", b->stretch);
        RoomInfo_Colour(o, "blendColour", b->blendColour);
        RoomInfo_Real(o, "blendAlpha", b->blendAlpha);
        RoomInfo_Real(o, "image_index", b->image_index);
        RoomInfo_Real(o, "image_speed", b->image_speed);
        RoomInfo_Int(o, "speed_type", b->speed_type);
        break;
    }
    case LAYER_ELEMENT_INSTANCE:
        RoomInfo_Int(o, "inst_id", static_cast<const CLayerInstanceElement*>(element)->inst_id);
        break;
    case LAYER_ELEMENT_SPRITE: {
        const auto* s = static_cast<const CLayerSpriteElement*>(element);
        RoomInfo_Int(o, "sprite_index", s->sprite_index);
        RoomInfo_Real(o, "image_index", s->image_index);
        RoomInfo_Real(o, "image_speed", s->image_speed);
        RoomInfo_Int(o, "speed_type", s->speed_type);
        RoomInfo_Real(o, "image_xscale", s->image_xscale);
        RoomInfo_Real(o, "image_yscale", s->image_yscale);
        RoomInfo_Real(o, "image_angle", s->image_angle);
        RoomInfo_Colour(o, "image_blend", s->image_blend);
        RoomInfo_Real(o, "image_alpha", s->image_alpha);
        RoomInfo_Real(o, "x", s->x);
        RoomInfo_Real(o, "y", s->y);
        break;
    }
    case LAYER_ELEMENT_TILEMAP: {
        const auto* t = static_cast<const CLayerTilemapElement*>(element);
        RoomInfo_Real(o, "x", t->x);
        RoomInfo_Real(o, "y", t->y);
        RoomInfo_Int(o, "width", t->width);
        RoomInfo_Int(o, "height", t->height);
        RoomInfo_Colour(o, "data_mask", t->data_mask);
        RoomInfo_Int(o, "tileset_index", t->tileset_index);
        // Asked for separately because it adds one item per cell: 200 by 100 cells make 20000
        // items.
        if (tilemapData) RoomInfo_TilemapCells(o, *t);
        break;
    }
    case LAYER_ELEMENT_PARTICLES: {
        const auto* p = static_cast<const CLayerParticleElement*>(element);
        RoomInfo_Real(o, "x", p->x);
        RoomInfo_Real(o, "y", p->y);
        RoomInfo_Int(o, "ps", p->ps);
        RoomInfo_Real(o, "xscale", p->xscale);
        RoomInfo_Real(o, "yscale", p->yscale);
        RoomInfo_Real(o, "angle", p->angle);
        RoomInfo_Colour(o, "blend", p->blend);
        RoomInfo_Real(o, "alpha", p->alpha);
        break;
    }
    case LAYER_ELEMENT_TILE: {
        const auto* t = static_cast<const CLayerTileElement*>(element);
        RoomInfo_Bool(o, "visible", t->visible);
        RoomInfo_Int(o, "sprite_index", t->sprite_index);
        RoomInfo_Real(o, "x", t->x);
        RoomInfo_Real(o, "y", t->y);
        RoomInfo_Int(o, "width", t->width);
        RoomInfo_Int(o, "height", t->height);
        RoomInfo_Real(o, "image_xscale", t->image_xscale);
        RoomInfo_Real(o, "image_yscale", t->image_yscale);
        RoomInfo_Real(o, "image_angle", t->image_angle);
        RoomInfo_Colour(o, "image_blend", t->image_blend);
        RoomInfo_Int(o, "image_alpha", Real_TruncateToInt32(t->image_alpha));
        RoomInfo_Int(o, "xo", t->xo);
        RoomInfo_Int(o, "yo", t->yo);
        break;
    }
    case LAYER_ELEMENT_SEQUENCE: {
        const auto* s = static_cast<const CLayerSequenceElement*>(element);
        RoomInfo_Int(o, "seq_id", s->seq_id);
        RoomInfo_Real(o, "image_speed", s->image_speed);
        RoomInfo_Int(o, "speedType", s->speedType);
        RoomInfo_Real(o, "image_xscale", s->image_xscale);
        RoomInfo_Real(o, "image_yscale", s->image_yscale);
        RoomInfo_Real(o, "image_angle", s->image_angle);
        RoomInfo_Colour(o, "image_blend", s->image_blend);
        RoomInfo_Int(o, "image_alpha", Real_TruncateToInt32(s->image_alpha));
        RoomInfo_Int(o, "x", Real_TruncateToInt32(s->x));
        RoomInfo_Int(o, "y", Real_TruncateToInt32(s->y));
        RoomInfo_Int(o, "head_position", Real_TruncateToInt32(s->head_position));
        break;
    }
    default: break;
    }
}

// Walks the list twice, first to count and then to fill, since the array is sized once. The list
// must not change between the walks: a longer one would write past the items.
void RoomInfo_Elements(OVObjectBase* layerInfo, const CLayer& layer, bool tilemapData)
{
    int32_t count = 0;
    for (const CLayerElementBase* e = layer.firstElement; e != nullptr; e = e->next) ++count;
    RefArray* elements = RoomInfo_NewArrayMember(layerInfo, "elements", count);
    int32_t i = 0;
    for (const CLayerElementBase* e = layer.firstElement; e != nullptr; e = e->next, ++i) {
        OVObjectBase* o = RoomInfo_StructItem(elements, i);
        // A nameless element gets no "name" key at all, unlike a nameless layer, whose name is
        // stored as empty text.
        if (e->name != nullptr) RoomInfo_Text(o, "name", e->name);
        RoomInfo_Int(o, "id", e->id);
        RoomInfo_Int(o, "type", e->type);
        RoomInfo_ElementKeys(o, e, tilemapData);
    }
}

// Sized by a first walk and filled by a second, like RoomInfo_Elements. The layers come in the
// order of the room's list; nothing here sorts them by depth.
void RoomInfo_Layers(OVObjectBase* info, const CRoom* room, const RoomInfoParts& parts)
{
    int32_t count = 0;
    for (const CLayer* layer = room->m_Layers.first; layer != nullptr; layer = layer->next) ++count;
    RefArray* layers = RoomInfo_NewArrayMember(info, "layers", count);
    int32_t i = 0;
    for (const CLayer* layer = room->m_Layers.first; layer != nullptr; layer = layer->next, ++i) {
        OVObjectBase* o = RoomInfo_StructItem(layers, i);
        RoomInfo_Int(o, "id", layer->id);
        RoomInfo_Text(o, "name", layer->name);
        RoomInfo_Int(o, "depth", layer->depth);
        RoomInfo_Real(o, "xoffset", layer->xoffset);
        RoomInfo_Real(o, "yoffset", layer->yoffset);
        RoomInfo_Real(o, "hspeed", layer->hspeed);
        RoomInfo_Real(o, "vspeed", layer->vspeed);
        RoomInfo_Bool(o, "visible", layer->visible);
        // Scripts are given as function indexes; a layer whose value is not a method shows -1.
        RoomInfo_Int(o, "beginScript", RoomInfo_FunctionId(&layer->beginScript));
        RoomInfo_Int(o, "endScript", RoomInfo_FunctionId(&layer->endScript));
        RoomInfo_Int(o, "effect", RoomInfo_FunctionId(&layer->effect));
        RoomInfo_Bool(o, "effectEnabled", layer->effectEnabled);
        RoomInfo_Bool(o, "effectToBeEnabled", layer->effectToBeEnabled);
        RoomInfo_Int(o, "shaderID", layer->shaderID);
        // The key is left out for a layer without a description, so readers have to test for it
        // before use.
        if (layer->effectInfo != nullptr) RoomInfo_EffectInfo(o, *layer->effectInfo);
        // Elements are reached only through their layer, so parts.elements does nothing without
        // parts.layers, and parts.tilemapData nothing without both.
        if (parts.elements) RoomInfo_Elements(o, *layer, parts.tilemapData);
    }
}

void RoomInfo_Instances(OVObjectBase* info, const CRoom* room)
{
    // A room without records gives an empty "instances" array rather than no key.
    const bool any = room->m_pRecords != nullptr;
    const auto count = any ? static_cast<int32_t>(room->m_pRecords->instances.size()) : 0;
    RefArray* instances = RoomInfo_NewArrayMember(info, "instances", count);
    for (int32_t i = 0; i < count; ++i) {
        const RoomInstanceRecord& record = room->m_pRecords->instances[static_cast<size_t>(i)];
        OVObjectBase* o = RoomInfo_StructItem(instances, i);
        RoomInfo_Int(o, "x", record.x);
        RoomInfo_Int(o, "y", record.y);
        // Holds the object's name, not its number, in spite of the key.
        RoomInfo_Text(o, "object_index", Object_GetName(record.objectIndex));
        RoomInfo_Int(o, "id", record.id);
        RoomInfo_Int(o, "creation_code", RoomInfo_CodeId(record.creationCode));
        RoomInfo_Int(o, "pre_creation_code", RoomInfo_CodeId(record.preCreationCode));
        RoomInfo_Real(o, "xscale", record.xScale);
        RoomInfo_Real(o, "yscale", record.yScale);
        RoomInfo_Real(o, "image_speed", record.imageSpeed);
        RoomInfo_Int(o, "image_index", record.imageIndex);
        RoomInfo_Colour(o, "colour", record.colour);
        RoomInfo_Real(o, "angle", record.angle);
    }
}

}  // namespace

// The room must not be null, as its settings are read whatever parts asks for. A part that is not
// asked for leaves its key out, rather than giving an empty array.
void Room_BuildInfo(const CRoom* room, const RoomInfoParts& parts, RValue* out)
{
    RoomInfo_NewStruct(out);
    OVObjectBase* info = out->obj;
    // Protects the root struct from collection while the rest is built. Nested structs and arrays
    // are set into their owners before they are filled, so they hang from the root; a new part
    // should keep to that order.
    GCContextScope building(info);
    RoomInfo_Settings(info, room);
    if (parts.views) RoomInfo_Views(info, room);
    if (parts.layers) RoomInfo_Layers(info, room, parts);
    if (parts.instances) RoomInfo_Instances(info, room);
}

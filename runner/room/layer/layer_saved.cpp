/*
 * Turns a layer into a flat record and back for saved games. Writing puts the layer's own fields
 * first, then four counted lists, one each for backgrounds, tilemaps, sprites and tiles. Reading
 * takes the same fields in the same order, so each write here must keep a matching read, with no
 * tags in the record to resynchronise on. A reader object owns the elements until the whole record
 * has proved readable, and only then are they attached to the layer. A record that fails partway
 * therefore leaves no half-built layer in the room.
 */
#include "runner/room/layer/layer_saved.h"

#include <cstring>
#include <string>
#include <type_traits>
#include <unordered_set>
#include <vector>

#include "runner/core/console.h"
#include "runner/core/value/conversions.h"
#include "runner/core/value/value.h"
#include "runner/core/value/value_stream.h"
#include "runner/room/layer.h"
#include "runner/room/layer/layer_runtime.h"
#include "runner/room/layer/layer_scripts.h"
#include "runner/room/room.h"

namespace {

// An absent text travels as the one-byte text 0x04, and reads back as that text.
constexpr const char* kLayerSavedAbsentText = "\x04";

// Flags travel as a full 32-bit integer, written as 1 or 0; on the way back any nonzero number
// counts as true.
bool LayerSaved_ReadBool(ValueStream* buffer) { return buffer->ReadS32() != 0; }

// A script value as saved: its index, or -1 for a method.
int32_t LayerSaved_ScriptIndex(const RValue* value)
{
    // A method has no index to save, so after loading, the layer has no script in that slot: -1
    // fails the "at least 0" test in LayerScripts_Has.
    if (RValue_Kind(value) == VALUE_OBJECT) return -1;
    return Real_TruncateToInt32(RValue_ToReal(value));
}

// Differs from the script version in accepting undefined: Layer_SetEffect stores a value of any
// kind, while the script setters refuse undefined. Both undefined and objects are saved as -1.
int32_t LayerSaved_EffectValue(const RValue* value)
{
    const uint32_t kind = RValue_Kind(value);
    if (kind == VALUE_UNDEFINED || kind == VALUE_OBJECT) return -1;
    return Real_TruncateToInt32(RValue_ToReal(value));
}

// Writes one counted list: the elements of the given kind, in layer order. Kinds no caller asks
// for are left out. Since the record groups elements by kind, how different kinds were interleaved
// on the layer is not kept.
template <typename Element, typename Write>
void LayerSaved_WriteKind(const CLayer* layer, int32_t kind, ValueStream* buffer, Write write)
{
    // The count has to precede the elements, so the list is walked twice. Both walks must apply
    // the same type test, or the reader would take the wrong number of elements.
    int32_t count = 0;
    for (const CLayerElementBase* element = layer->firstElement; element != nullptr; element = element->next)
        if (element->type == kind) ++count;
    buffer->WriteS32(count);
    for (const CLayerElementBase* element = layer->firstElement; element != nullptr; element = element->next)
        if (element->type == kind) write(static_cast<const Element*>(element));
}

// Element names are never owned by their elements; names read from saved
// games live here for the rest of the run, one copy per distinct text.
const char* LayerSaved_KeepName(const char* name)
{
    // The set allocates each string in its own node, so the returned pointer stays valid when
    // later names make the table rehash. Two tilemaps named "ground" get the same pointer. Nothing
    // may be erased from this set.
    static std::unordered_set<std::string> s_names;
    if (name == nullptr || name[0] == '\0') return nullptr;
    return s_names.emplace(name).first->c_str();
}

// The fewest bytes each saved element of a kind takes, to refuse counts the
// buffer cannot hold before anything is made for them.
constexpr size_t kSavedBackgroundBytes = 13 * 4;
// Seven four-byte fields plus at least the terminator of the name. The cells are not counted here;
// ReadTilemap checks them once it knows the size.
constexpr size_t kSavedTilemapBytes = 7 * 4 + 1;
constexpr size_t kSavedSpriteBytes = 10 * 4;
constexpr size_t kSavedTileBytes = 13 * 4;

// Builds elements from the buffer and owns them until TakeAll. It never links them to a layer, so
// giving up at any point needs only its destructor.
class LayerSavedReader {
public:
    explicit LayerSavedReader(ValueStream* buffer) : m_buffer(buffer) {}

    // Discards whatever was not taken: the elements read before a failure, or all of them when
    // there is no room to put them in. After TakeAll the list is empty and this does nothing.
    ~LayerSavedReader()
    {
        for (CLayerElementBase* element : m_elements) LayerSavedReader::Discard(element);
    }

    // Reads the element lists after the layer's own fields; false for a record the buffer cannot hold.
    bool ReadElements()
    {
        // The order must match the four lists in Layer_WriteToBuffer. The && chain stops at the
        // first list that fails, so later ones are not read from a wrong position.
        return ReadKind(kSavedBackgroundBytes, [this] { ReadBackground(); }) &&
               ReadKind(kSavedTilemapBytes, [this] { return ReadTilemap(); }) &&
               ReadKind(kSavedSpriteBytes, [this] { ReadSprite(); }) &&
               ReadKind(kSavedTileBytes, [this] { ReadTile(); });
    }

    // Hands the elements over in the order they were read.
    std::vector<CLayerElementBase*> TakeAll()
    {
        // Swapping leaves the reader empty, so its destructor cannot return to the pool elements
        // that now belong to a layer.
        std::vector<CLayerElementBase*> elements;
        elements.swap(m_elements);
        return elements;
    }

private:
    template <typename ReadOne>
    bool ReadKind(size_t minimumBytes, ReadOne readOne)
    {
        const int32_t count = m_buffer->ReadS32();
        // The negative test comes before the cast, which would turn -1 into a huge count. Dividing
        // the bytes left avoids an overflowing product: with 100 bytes left and 52 per background,
        // at most 1 fits, so a count of 2 is refused.
        if (count < 0 || static_cast<size_t>(count) > m_buffer->BytesLeft() / minimumBytes) return false;
        for (int32_t i = 0; i < count; ++i) {
            // Only the tilemap reader can fail after the count was accepted, as its size varies;
            // the others return void and take a fixed number of fields.
            if constexpr (std::is_same_v<decltype(readOne()), bool>) {
                if (!readOne()) return false;
            } else {
                readOne();
            }
        }
        return true;
    }

    // The element is recorded before any field is read, so a reader that returns false midway
    // still has it discarded by the destructor.
    template <typename Element>
    Element* TakeElement(int32_t kind)
    {
        auto* element = static_cast<Element*>(LayerPool_TakeElement(kind));
        m_elements.push_back(element);
        return element;
    }

    void ReadBackground()
    {
        auto* element = TakeElement<CLayerBackgroundElement>(LAYER_ELEMENT_BACKGROUND);
        auto* data = new CLayerBackgroundData();
        element->background = data;
        data->visible = LayerSaved_ReadBool(m_buffer);
        data->secondFlag = LayerSaved_ReadBool(m_buffer);
        data->sprite_index = m_buffer->ReadS32();
        data->htiled = LayerSaved_ReadBool(m_buffer);
        data->vtiled = LayerSaved_ReadBool(m_buffer);
        data->xscale = m_buffer->ReadF32();
        data->yscale = m_buffer->ReadF32();
        data->stretch = LayerSaved_ReadBool(m_buffer);
        // The colour is saved as a signed integer and cast back, which keeps all bits: 0xFFFFFFFF
        // is written as -1 and returns as 0xFFFFFFFF.
        data->blendColour = static_cast<uint32_t>(m_buffer->ReadS32());
        data->blendAlpha = m_buffer->ReadF32();
        data->image_index = m_buffer->ReadF32();
        data->image_speed = m_buffer->ReadF32();
        data->speed_type = m_buffer->ReadS32();
    }

    bool ReadTilemap()
    {
        auto* element = TakeElement<CLayerTilemapElement>(LAYER_ELEMENT_TILEMAP);
        element->tileset_index = m_buffer->ReadS32();
        element->name = LayerSaved_KeepName(m_buffer->ReadString());
        element->x = m_buffer->ReadF32();
        element->y = m_buffer->ReadF32();
        element->width = m_buffer->ReadS32();
        element->height = m_buffer->ReadS32();
        element->frame = m_buffer->ReadF32();
        // Negative sizes must go before the multiplication, where they would become large unsigned
        // numbers. The product of two non-negative 32-bit sizes then fits 64 bits. A 3 by 2 map
        // needs 6 cells and the mask, 7 words: with 27 bytes left, 27 / 4 is 6 and the record is
        // refused before anything is allocated.
        if (element->width < 0 || element->height < 0) return false;
        const uint64_t cells = uint64_t{static_cast<uint32_t>(element->width)} * static_cast<uint32_t>(element->height);
        // The cells and the mask after them must be in the buffer.
        if (cells + 1 > m_buffer->BytesLeft() / 4) return false;
        // An empty map still gets an array of one zeroed cell, so tiles is not null after a
        // successful read.
        element->tiles = new uint32_t[static_cast<size_t>(cells > 0 ? cells : 1)]();
        for (uint64_t i = 0; i < cells; ++i) element->tiles[i] = m_buffer->ReadU32();
        element->data_mask = m_buffer->ReadU32();
        return true;
    }

    void ReadSprite()
    {
        auto* element = TakeElement<CLayerSpriteElement>(LAYER_ELEMENT_SPRITE);
        element->sprite_index = m_buffer->ReadS32();
        element->image_speed = m_buffer->ReadF32();
        element->speed_type = m_buffer->ReadS32();
        element->image_xscale = m_buffer->ReadF32();
        element->image_yscale = m_buffer->ReadF32();
        element->image_angle = m_buffer->ReadF32();
        element->image_blend = static_cast<uint32_t>(m_buffer->ReadS32());
        element->image_alpha = m_buffer->ReadF32();
        element->x = m_buffer->ReadF32();
        element->y = m_buffer->ReadF32();
    }

    void ReadTile()
    {
        auto* element = TakeElement<CLayerTileElement>(LAYER_ELEMENT_TILE);
        element->visible = LayerSaved_ReadBool(m_buffer);
        element->sprite_index = m_buffer->ReadS32();
        element->x = m_buffer->ReadF32();
        element->y = m_buffer->ReadF32();
        element->width = m_buffer->ReadS32();
        element->height = m_buffer->ReadS32();
        element->image_xscale = m_buffer->ReadF32();
        element->image_yscale = m_buffer->ReadF32();
        element->image_angle = m_buffer->ReadF32();
        element->image_blend = m_buffer->ReadU32();
        element->image_alpha = m_buffer->ReadF32();
        element->xo = m_buffer->ReadS32();
        element->yo = m_buffer->ReadS32();
    }

    // Frees what the element owns, then returns it to the pool. The pool call comes last because
    // the type and the data pointers are still needed before it.
    static void Discard(CLayerElementBase* element)
    {
        if (element->type == LAYER_ELEMENT_BACKGROUND) {
            auto* background = static_cast<CLayerBackgroundElement*>(element);
            delete background->background;
            background->background = nullptr;
        } else if (element->type == LAYER_ELEMENT_TILEMAP) {
            Tilemap_FreeCells(static_cast<CLayerTilemapElement*>(element));
        }
        LayerPool_ReturnElement(element);
    }

    ValueStream* m_buffer;
    std::vector<CLayerElementBase*> m_elements;
};

// Gives the layer a name array of its own, allocated with new[] and including the terminator:
// "abc" takes 4 bytes. Null stays null.
char* LayerSaved_CopyText(const char* text)
{
    if (text == nullptr) return nullptr;
    const size_t length = std::strlen(text);
    char* copy = new char[length + 1];
    std::memcpy(copy, text, length + 1);
    return copy;
}

}  // namespace

void Layer_WriteToBuffer(const CLayer* layer, ValueStream* buffer)
{
    buffer->WriteS32(layer->id);
    buffer->WriteString(layer->name != nullptr ? layer->name : kLayerSavedAbsentText);
    buffer->WriteS32(layer->depth);
    buffer->WriteF32(layer->xoffset);
    buffer->WriteF32(layer->yoffset);
    buffer->WriteF32(layer->hspeed);
    buffer->WriteF32(layer->vspeed);
    buffer->WriteS32(layer->visible ? 1 : 0);
    buffer->WriteS32(layer->dynamic ? 1 : 0);
    buffer->WriteS32(LayerSaved_ScriptIndex(&layer->beginScript));
    buffer->WriteS32(LayerSaved_ScriptIndex(&layer->endScript));
    buffer->WriteS32(LayerSaved_EffectValue(&layer->effect));
    buffer->WriteS32(layer->shaderID);

    LayerSaved_WriteKind<CLayerBackgroundElement>(layer, LAYER_ELEMENT_BACKGROUND, buffer, [buffer](auto* element) {
        // An element without background data is saved with default values, so the record keeps its
        // fixed 13 fields. It comes back with a data block of its own.
        static const CLayerBackgroundData kNone;
        const CLayerBackgroundData* data = element->background != nullptr ? element->background : &kNone;
        buffer->WriteS32(data->visible ? 1 : 0);
        buffer->WriteS32(data->secondFlag ? 1 : 0);
        buffer->WriteS32(data->sprite_index);
        buffer->WriteS32(data->htiled ? 1 : 0);
        buffer->WriteS32(data->vtiled ? 1 : 0);
        buffer->WriteF32(data->xscale);
        buffer->WriteF32(data->yscale);
        buffer->WriteS32(data->stretch ? 1 : 0);
        buffer->WriteS32(static_cast<int32_t>(data->blendColour));
        buffer->WriteF32(data->blendAlpha);
        buffer->WriteF32(data->image_index);
        buffer->WriteF32(data->image_speed);
        buffer->WriteS32(data->speed_type);
    });
    LayerSaved_WriteKind<CLayerTilemapElement>(layer, LAYER_ELEMENT_TILEMAP, buffer, [buffer](auto* element) {
        buffer->WriteS32(element->tileset_index);
        buffer->WriteString(element->name != nullptr ? element->name : kLayerSavedAbsentText);
        buffer->WriteF32(element->x);
        buffer->WriteF32(element->y);
        // Clamped as in Tilemap_LiveCells, so the count below matches the array's length. A width
        // of -1 and height of 5 is saved as 0 by 5 with no cells, which ReadTilemap accepts.
        const int32_t width = element->width > 0 ? element->width : 0;
        const int32_t height = element->height > 0 ? element->height : 0;
        buffer->WriteS32(width);
        buffer->WriteS32(height);
        buffer->WriteF32(element->frame);
        // A room asset keeps its cells packed; the record holds them unpacked.
        uint32_t* cells = Tilemap_LiveCells(element);
        const int64_t count = int64_t{width} * height;
        for (int64_t i = 0; i < count; ++i) buffer->WriteU32(cells[i]);
        // Tilemap_LiveCells made this copy for the caller; the element's own cells are untouched.
        delete[] cells;
        buffer->WriteU32(element->data_mask);
    });
    LayerSaved_WriteKind<CLayerSpriteElement>(layer, LAYER_ELEMENT_SPRITE, buffer, [buffer](auto* element) {
        buffer->WriteS32(element->sprite_index);
        buffer->WriteF32(element->image_speed);
        buffer->WriteS32(element->speed_type);
        buffer->WriteF32(element->image_xscale);
        buffer->WriteF32(element->image_yscale);
        buffer->WriteF32(element->image_angle);
        buffer->WriteU32(element->image_blend);
        buffer->WriteF32(element->image_alpha);
        buffer->WriteF32(element->x);
        buffer->WriteF32(element->y);
    });
    LayerSaved_WriteKind<CLayerTileElement>(layer, LAYER_ELEMENT_TILE, buffer, [buffer](auto* element) {
        buffer->WriteS32(element->visible ? 1 : 0);
        buffer->WriteS32(element->sprite_index);
        buffer->WriteF32(element->x);
        buffer->WriteF32(element->y);
        buffer->WriteS32(element->width);
        buffer->WriteS32(element->height);
        buffer->WriteF32(element->image_xscale);
        buffer->WriteF32(element->image_yscale);
        buffer->WriteF32(element->image_angle);
        buffer->WriteU32(element->image_blend);
        buffer->WriteF32(element->image_alpha);
        buffer->WriteS32(element->xo);
        buffer->WriteS32(element->yo);
    });
}

CLayer* Layer_ReadFromBuffer(CRoom* room, ValueStream* buffer)
{
    // The pools must exist before the layer, and later its elements, are taken from them.
    Layer_InitPools();
    CLayer* layer = LayerPool_TakeLayer();
    layer->id = buffer->ReadS32();
    layer->name = LayerSaved_CopyText(buffer->ReadString());
    layer->depth = buffer->ReadS32();
    layer->xoffset = buffer->ReadF32();
    layer->yoffset = buffer->ReadF32();
    layer->hspeed = buffer->ReadF32();
    layer->vspeed = buffer->ReadF32();
    layer->visible = LayerSaved_ReadBool(buffer);
    layer->dynamic = LayerSaved_ReadBool(buffer);
    RValue value;
    // Script indices return as plain reals, a kind the script setters accept, so a saved -1 is
    // stored without an error and reads as no script.
    RValue_InitReal(&value, buffer->ReadS32());
    Layer_SetBeginScript(layer, &value);
    RValue_InitReal(&value, buffer->ReadS32());
    Layer_SetEndScript(layer, &value);
    RValue_InitInt(&value, buffer->ReadS32());
    Layer_SetEffect(layer, &value);
    layer->shaderID = buffer->ReadS32();

    // Declared in function scope so that each early return below also discards the elements read
    // so far.
    LayerSavedReader reader(buffer);
    if (!reader.ReadElements()) {
        // The message needs the id, so it is printed before the layer goes back to the pool.
        g_DebugConsole->Output("Layer_ReadFromBuffer: the saved layer %d does not fit its buffer\n", layer->id);
        LayerPool_ReturnLayer(layer);
        return nullptr;
    }
    // Tested only after the elements are read: a caller without a room still needs the buffer
    // moved past this whole record to reach the next one.
    if (room == nullptr) {
        LayerPool_ReturnLayer(layer);
        return nullptr;
    }
    // Needs the scripts set above, and is reached only for a layer that is kept.
    Layer_EnsureScriptInstance(layer);
    Room_InsertLayerByDepth(room, layer);
    const bool live = room == g_RunRoom;
    for (CLayerElementBase* element : reader.TakeAll()) {
        // Element ids are not in the record, so each element gets a fresh one before it is
        // attached. Run-time data follows the attachment and is made only for the running room;
        // elsewhere the elements wait for it.
        element->id = Layer_NextElementId();
        Room_AttachElement(room, layer, element, false);
        if (live) Layer_InitElementRuntime(room, layer, element);
    }
    return layer;
}

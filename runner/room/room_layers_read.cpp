// The layer list of a room record, read into the room asset. Every offset and
// count is checked against the file before it is followed: a bad one fails
// the load with a line naming the room's layer and what was wrong. Names and
// packed tilemap cells are used in place inside the game data.
#include <cstdlib>
#include <cstring>
#include <vector>

#include "runner/gamedata/game_data.h"
#include "runner/room/layer.h"
#include "runner/room/layer/layer_effect_params.h"
#include "runner/room/layer/layer_runtime.h"
#include "runner/room/room.h"
#include "runner/room/room_record.h"

namespace {

// Turns the layer list of a room record into pooled layers and elements attached to the room
// asset. Room_LoadLayers collects the record offsets, and LayerRead_Layer reads each record's
// fixed fields and effect parameters, puts the layer in the room, then picks a payload reader by
// type. LayerDataReader does the file access: Block and List check a range, after which the plain
// word reads inside it need no test. The first failure is reported and passed up as false, which
// ends the load; layers and elements attached before it stay in the room.
enum LayerRecordType : uint32_t {
    LAYER_RECORD_BACKGROUND = 1,
    LAYER_RECORD_INSTANCES = 2,
    LAYER_RECORD_ASSETS = 3,
    LAYER_RECORD_TILEMAP = 4,
    LAYER_RECORD_EFFECT = 6,
};

// Each size reaches just past the last field read from its record: a layer's last word is at +44,
// so 48 bytes are checked. Reading a further field means raising the size too, or the read goes
// beyond the checked range.
constexpr uint32_t kLayerRecordBytes = 48;
constexpr uint32_t kEffectParamBytes = 12;
constexpr uint32_t kBackgroundPayloadBytes = 40;
constexpr uint32_t kLegacyTileBytes = 48;
constexpr uint32_t kSpriteRecordBytes = 44;
constexpr uint32_t kSequenceRecordBytes = 44;
constexpr uint32_t kParticleRecordBytes = 32;
constexpr uint32_t kTilemapHeaderBytes = 12;

// Keeps a reference to the file view and a pointer to the room, whose name goes into the messages,
// so both must outlive the reader.
class LayerDataReader {
public:
    LayerDataReader(const ChunkView& file, const CRoom* room) : m_file(file), m_room(room) {}

    // The remaining length is compared, not at + bytes, so nothing can wrap. In a file of 100
    // bytes, offset 96 with 4 bytes fits, while 98 with 4 does not, since only 2 remain.
    bool Fits(uint32_t at, uint64_t bytes) const { return at <= m_file.fileSize && m_file.fileSize - at >= bytes; }
    bool Block(uint32_t at, uint64_t bytes, const char* what) const
    {
        // Offset 0 means absent in this format, so it is refused here even when the bytes would
        // fit. Callers with an optional part test for 0 first.
        if (at != 0 && Fits(at, bytes)) return true;
        GameData_Fail("Room %s: %s at offset %u runs past the end of the file", m_room->m_name.c_str(), what, at);
        return false;
    }
    uint32_t U(uint32_t at) const
    {
        // Starts at 0, so a read that stores nothing yields 0.
        uint32_t word = 0;
        m_file.FileWord(at, &word);
        return word;
    }
    int32_t I(uint32_t at) const { return static_cast<int32_t>(U(at)); }
    float F(uint32_t at) const
    {
        // The bits are copied, not converted: 0x3F800000 becomes 1.0.
        const uint32_t bits = U(at);
        float value = 0.0f;
        std::memcpy(&value, &bits, 4);
        return value;
    }
    // The text a string offset names (0: none); false for an offset that names no text in the file.
    bool Text(uint32_t at, const char* what, const char** out) const
    {
        // The argument is the place of the word holding the offset, not the place of the text
        // itself.
        const uint32_t offset = U(at);
        *out = offset != 0 ? m_file.Text(offset) : nullptr;
        if (offset == 0 || *out != nullptr) return true;
        GameData_Fail("Room %s: the %s at offset %u is not a text inside the file", m_room->m_name.c_str(), what,
                      offset);
        return false;
    }
    // A list {count, count record offsets}, each record of recordBytes.
    bool List(uint32_t at, uint32_t recordBytes, const char* what, std::vector<uint32_t>* records) const
    {
        // Clearing first lets a caller reuse one vector for several lists. After a failure it may
        // hold the records that came before the bad one.
        records->clear();
        if (!Block(at, 4, what)) return false;
        const uint32_t count = U(at);
        // The product is taken in 64 bits: a count of 0x40000000 would give 0 in 32 bits and pass
        // the check. Passing it also bounds the reserve below by the file's size.
        if (!Block(at + 4, uint64_t{count} * 4, what)) return false;
        records->reserve(count);
        for (uint32_t i = 0; i < count; ++i) {
            // For a list at 1000 with count 3, the offsets lie at 1004, 1008 and 1012. An offset
            // of 0 fails the check below.
            const uint32_t record = U(at + 4 + 4 * i);
            if (!Block(record, recordBytes, what)) return false;
            records->push_back(record);
        }
        return true;
    }
    // Bytes from an offset to the end of the chunk (packed cells end there at the latest).
    uint32_t BytesToChunkEnd(uint32_t at) const
    {
        // A chunk starting at 1000 with length 500 leaves 100 bytes from 1400. The result is 0
        // when the offset is at or past the end, or when the chunk itself overruns the file.
        const uint64_t end = uint64_t{m_file.start} + m_file.length;
        return at < end && end <= m_file.fileSize ? static_cast<uint32_t>(end - at) : 0;
    }

    const ChunkView& m_file;
    const CRoom* m_room;
};

// The low 24 bits are the colour and the top byte is the alpha, scaled to 0..1: 0x80FFFFFF gives
// blend 0xFFFFFF and alpha 128/255, about 0.5.
void LayerRead_Colour(uint32_t word, uint32_t* blend, float* alpha)
{
    *blend = word & 0xFFFFFF;
    *alpha = static_cast<float>(word >> 24) / 255.0f;
}

// Elements get fresh ids here, as their records carry none. Once attached, an element belongs to
// the layer, so readers that can fail on a name do so before this call and return the element to
// the pool themselves.
void LayerRead_Attach(CRoom* room, CLayer* layer, CLayerElementBase* element)
{
    element->id = Layer_NextElementId();
    Room_AttachElement(room, layer, element, false);
}

// Cannot fail: LayerRead_Layer has checked the 40 payload bytes before the call.
void LayerRead_Background(const LayerDataReader& reader, uint32_t at, CRoom* room, CLayer* layer)
{
    auto* element = static_cast<CLayerBackgroundElement*>(LayerPool_TakeElement(LAYER_ELEMENT_BACKGROUND));
    auto* data = new CLayerBackgroundData();
    data->visible = reader.U(at) != 0;
    data->secondFlag = reader.U(at + 4) != 0;
    data->sprite_index = reader.I(at + 8);
    data->htiled = reader.U(at + 12) != 0;
    data->vtiled = reader.U(at + 16) != 0;
    data->stretch = reader.U(at + 20) != 0;
    LayerRead_Colour(reader.U(at + 24), &data->blendColour, &data->blendAlpha);
    data->image_index = reader.F(at + 28);
    data->image_speed = reader.F(at + 32);
    data->speed_type = reader.I(at + 36);
    element->background = data;
    // The payload has no name of its own, so the element shares the layer's pointer.
    element->name = layer->name;
    LayerRead_Attach(room, layer, element);
}

bool LayerRead_Instances(const LayerDataReader& reader, uint32_t at, CRoom* room, CLayer* layer)
{
    if (!reader.Block(at, 4, "the layer's instance count")) return false;
    const uint32_t count = reader.U(at);
    // The whole id array is checked at once, so the loop reads freely. A count of 0 is valid and
    // adds no elements.
    if (!reader.Block(at + 4, uint64_t{count} * 4, "the layer's instance ids")) return false;
    for (uint32_t i = 0; i < count; ++i) {
        auto* element = static_cast<CLayerInstanceElement*>(LayerPool_TakeElement(LAYER_ELEMENT_INSTANCE));
        element->inst_id = reader.I(at + 4 + 4 * i);
        LayerRead_Attach(room, layer, element);
    }
    return true;
}

void LayerRead_LegacyTile(const LayerDataReader& reader, uint32_t at, CRoom* room, CLayer* layer)
{
    auto* tile = static_cast<CLayerTileElement*>(LayerPool_TakeElement(LAYER_ELEMENT_TILE));
    // Not stored in the record; a tile read here starts visible.
    tile->visible = true;
    // Positions are stored as whole numbers and converted, whereas the scales are stored as float
    // bits.
    tile->x = static_cast<float>(reader.I(at));
    tile->y = static_cast<float>(reader.I(at + 4));
    tile->sprite_index = reader.I(at + 8);
    tile->xo = reader.I(at + 12);
    tile->yo = reader.I(at + 16);
    tile->width = reader.I(at + 20);
    tile->height = reader.I(at + 24);
    // The words at +28 and +32 are not read.
    tile->image_xscale = reader.F(at + 36);
    tile->image_yscale = reader.F(at + 40);
    float alpha = 1.0f;
    LayerRead_Colour(reader.U(at + 44), &tile->image_blend, &alpha);
    tile->image_alpha = alpha;
    LayerRead_Attach(room, layer, tile);
}

bool LayerRead_Sprite(const LayerDataReader& reader, uint32_t at, CRoom* room, CLayer* layer)
{
    auto* sprite = static_cast<CLayerSpriteElement*>(LayerPool_TakeElement(LAYER_ELEMENT_SPRITE));
    // The name is the only field that can fail, so it is read first, while the element is still
    // unattached and can go straight back to the pool.
    if (!reader.Text(at, "sprite element name", &sprite->name)) {
        LayerPool_ReturnElement(sprite);
        return false;
    }
    sprite->sprite_index = reader.I(at + 4);
    sprite->x = static_cast<float>(reader.I(at + 8));
    sprite->y = static_cast<float>(reader.I(at + 12));
    sprite->image_xscale = reader.F(at + 16);
    sprite->image_yscale = reader.F(at + 20);
    LayerRead_Colour(reader.U(at + 24), &sprite->image_blend, &sprite->image_alpha);
    sprite->image_speed = reader.F(at + 28);
    sprite->speed_type = reader.I(at + 32);
    sprite->image_index = reader.F(at + 36);
    // The playback head starts at the stored frame; LayerCopy_Element sets it the same way for the
    // live room.
    sprite->headPosition = sprite->image_index;
    sprite->image_angle = reader.F(at + 40);
    LayerRead_Attach(room, layer, sprite);
    return true;
}

bool LayerRead_Sequence(const LayerDataReader& reader, uint32_t at, CRoom* room, CLayer* layer)
{
    auto* sequence = static_cast<CLayerSequenceElement*>(LayerPool_TakeElement(LAYER_ELEMENT_SEQUENCE));
    // Same order as for sprites: a bad name returns the element before anything links to it.
    if (!reader.Text(at, "sequence element name", &sequence->name)) {
        LayerPool_ReturnElement(sequence);
        return false;
    }
    sequence->seq_id = reader.I(at + 4);
    sequence->x = static_cast<float>(reader.I(at + 8));
    sequence->y = static_cast<float>(reader.I(at + 12));
    sequence->image_xscale = reader.F(at + 16);
    sequence->image_yscale = reader.F(at + 20);
    LayerRead_Colour(reader.U(at + 24), &sequence->image_blend, &sequence->image_alpha);
    sequence->image_speed = reader.F(at + 28);
    sequence->speedType = reader.I(at + 32);
    sequence->head_position = reader.F(at + 36);
    sequence->image_angle = reader.F(at + 40);
    LayerRead_Attach(room, layer, sequence);
    return true;
}

bool LayerRead_Particles(const LayerDataReader& reader, uint32_t at, CRoom* room, CLayer* layer)
{
    auto* particles = static_cast<CLayerParticleElement*>(LayerPool_TakeElement(LAYER_ELEMENT_PARTICLES));
    if (!reader.Text(at, "particle element name", &particles->name)) {
        LayerPool_ReturnElement(particles);
        return false;
    }
    particles->ps = reader.I(at + 4);
    particles->x = static_cast<float>(reader.I(at + 8));
    particles->y = static_cast<float>(reader.I(at + 12));
    particles->xscale = reader.F(at + 16);
    particles->yscale = reader.F(at + 20);
    LayerRead_Colour(reader.U(at + 24), &particles->blend, &particles->alpha);
    // Particle records have no speed or frame words, so the angle follows the colour directly, at
    // +28 instead of the +40 of sprites and sequences.
    particles->angle = reader.F(at + 28);
    LayerRead_Attach(room, layer, particles);
    return true;
}

// The payload is four list offsets, for tiles, sprites, sequences and particles, where 0 means no
// such list. They are read in that order, which also sets the order of attachment and of the new
// element ids.
bool LayerRead_Assets(const LayerDataReader& reader, uint32_t at, CRoom* room, CLayer* layer)
{
    if (!reader.Block(at, 16, "the layer's asset lists")) return false;
    std::vector<uint32_t> records;
    if (reader.U(at) != 0) {
        // List checks every record before the first tile is made. A bad later list still leaves
        // the elements of the earlier ones attached.
        if (!reader.List(reader.U(at), kLegacyTileBytes, "the layer's tile list", &records)) return false;
        for (uint32_t record : records) LayerRead_LegacyTile(reader, record, room, layer);
    }
    if (reader.U(at + 4) != 0) {
        if (!reader.List(reader.U(at + 4), kSpriteRecordBytes, "the layer's sprite list", &records)) return false;
        for (uint32_t record : records)
            if (!LayerRead_Sprite(reader, record, room, layer)) return false;
    }
    if (reader.U(at + 8) != 0) {
        if (!reader.List(reader.U(at + 8), kSequenceRecordBytes, "the layer's sequence list", &records)) return false;
        for (uint32_t record : records)
            if (!LayerRead_Sequence(reader, record, room, layer)) return false;
    }
    if (reader.U(at + 12) != 0) {
        if (!reader.List(reader.U(at + 12), kParticleRecordBytes, "the layer's particle list", &records)) return false;
        for (uint32_t record : records)
            if (!LayerRead_Particles(reader, record, room, layer)) return false;
    }
    return true;
}

bool LayerRead_Tilemap(const LayerDataReader& reader, uint32_t at, CRoom* room, CLayer* layer)
{
    if (!reader.Block(at, kTilemapHeaderBytes, "the layer's tilemap")) return false;
    const int32_t tileset = reader.I(at);
    // A negative tileset index means the layer has no map: it loads without an element, and this
    // is not an error.
    if (tileset < 0) return true;
    auto* tilemap = static_cast<CLayerTilemapElement*>(LayerPool_TakeElement(LAYER_ELEMENT_TILEMAP));
    tilemap->tileset_index = tileset;
    tilemap->width = reader.I(at + 4);
    tilemap->height = reader.I(at + 8);
    // A size of 0 is accepted; only negative values fail. The element is not attached yet, so it
    // goes back to the pool.
    if (tilemap->width < 0 || tilemap->height < 0) {
        GameData_Fail("Room %s: the tilemap of layer %d has a negative size", room->m_name.c_str(), layer->id);
        LayerPool_ReturnElement(tilemap);
        return false;
    }
    // Packed in place: unpacked into a live array when the room starts.
    tilemap->packedBytes = reader.BytesToChunkEnd(at + kTilemapHeaderBytes);
    // The pointer aims into the file's own bytes, which the element does not own: they must not be
    // written or freed through it. Despite the pointer type they are packed data, not one word per
    // cell, and packedBytes is only an upper limit on their length.
    tilemap->tiles =
        tilemap->packedBytes != 0
            ? reinterpret_cast<uint32_t*>(const_cast<uint8_t*>(reader.m_file.file) + at + kTilemapHeaderBytes)
            : nullptr;
    tilemap->name = layer->name;
    LayerRead_Attach(room, layer, tilemap);
    return true;
}

bool LayerRead_Layer(const LayerDataReader& reader, uint32_t at, CRoom* room)
{
    if (!reader.Block(at, kLayerRecordBytes, "a layer record")) return false;
    const char* name = nullptr;
    if (!reader.Text(at, "layer name", &name)) return false;
    const uint32_t paramCount = reader.U(at + 44);
    // The payload follows the effect parameters: a record at 2000 with 2 parameters has it at 2000
    // + 48 + 2 * 12 = 2072. The sum is in 64 bits so that a huge count cannot wrap to a small
    // offset.
    const uint64_t payload = uint64_t{at} + kLayerRecordBytes + uint64_t{paramCount} * kEffectParamBytes;
    // Checks the record and its parameters as one range, before any layer is taken, so a failure
    // up to here leaves nothing to undo.
    if (!reader.Block(at, payload - at, "a layer's effect parameters")) return false;

    CLayer* layer = LayerPool_TakeLayer();
    layer->name = name;
    layer->id = reader.I(at + 4);
    layer->depth = reader.I(at + 12);
    layer->xoffset = reader.F(at + 16);
    layer->yoffset = reader.F(at + 20);
    layer->hspeed = reader.F(at + 24);
    layer->vspeed = reader.F(at + 28);
    layer->visible = reader.U(at + 32) != 0;
    layer->effectEnabled = layer->effectToBeEnabled = reader.U(at + 36) != 0;
    // In the room from here on, so that a failure below frees it with the room.
    Room_InsertLayerByDepth(room, layer);
    // Ends up as the highest layer id met, if that exceeds the value it had: ids 3, 9 and 5 raise
    // it from 0 to 9.
    if (layer->id > g_LayerMinimumId) g_LayerMinimumId = layer->id;

    const uint32_t type = reader.U(at + 8);
    // Without an effect name the parameters are not read, but their space still counts in the
    // payload offset.
    if (reader.U(at + 40) != 0) {
        const char* effectName = nullptr;
        if (!reader.Text(at + 40, "layer effect name", &effectName)) return false;
        // Temporary records; the names and values in them point at text inside the game data.
        std::vector<LayerEffectParamRecord> records(paramCount);
        for (uint32_t i = 0; i < paramCount; ++i) {
            // With the record at 2000, parameter 1 starts at 2000 + 48 + 12 = 2060: type first,
            // then the name and value offsets.
            const uint32_t record = at + kLayerRecordBytes + i * kEffectParamBytes;
            records[i].type = reader.U(record);
            if (!reader.Text(record + 4, "effect parameter name", &records[i].name)) return false;
            if (!reader.Text(record + 8, "effect parameter value", &records[i].value)) return false;
        }
        layer->effectInfo = LayerEffectInfo_FromRecords(effectName, records.data(), paramCount);
        // True for an effect carried by any other kind of layer, false when the layer's own type
        // is the effect type.
        layer->effectInfo->singleLayerOnly = type != LAYER_RECORD_EFFECT;
    }

    // Fits in 32 bits, because the check above proved that it does not pass the end of the file.
    const auto payloadAt = static_cast<uint32_t>(payload);
    switch (type) {
    case LAYER_RECORD_BACKGROUND:
        if (!reader.Block(payloadAt, kBackgroundPayloadBytes, "a background layer's payload")) return false;
        LayerRead_Background(reader, payloadAt, room, layer);
        return true;
    case LAYER_RECORD_INSTANCES: return LayerRead_Instances(reader, payloadAt, room, layer);
    case LAYER_RECORD_ASSETS: return LayerRead_Assets(reader, payloadAt, room, layer);
    case LAYER_RECORD_TILEMAP: return LayerRead_Tilemap(reader, payloadAt, room, layer);
    // Effect layers have no payload to read, and unlisted types are accepted too: the layer stays
    // in the room without elements.
    default: return true;
    }
}

}  // namespace

bool Room_LoadLayers(CRoom* room, const ChunkView& file, uint32_t listOffset)
{
    // A room without a layer list is valid and loads with no layers added.
    if (room == nullptr || listOffset == 0) return true;
    Layer_InitPools();
    const LayerDataReader reader(file, room);
    std::vector<uint32_t> layers;
    // All record offsets are checked before the first layer is made, so a broken list adds nothing
    // to the room.
    if (!reader.List(listOffset, kLayerRecordBytes, "the layer list", &layers)) return false;
    for (uint32_t at : layers)
        if (!LayerRead_Layer(reader, at, room)) return false;
    return true;
}

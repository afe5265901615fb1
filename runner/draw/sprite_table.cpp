// The sprite table: one slot per sprite id (null for an empty slot), each
// slot's name, and the name map. Ids are never reused or compacted.
#include <cstring>
#include <vector>

#include "runner/core/hash_map.h"
#include "runner/draw/sprite.h"
#include "runner/instance/collision_tree.h"
#include "runner/instance/instance.h"
#include "runner/room/room.h"
#include "runner/shell/game_data.h"

namespace {

// Owns the loaded sprites and hands them out by id or by name. The two vectors run in step, so an
// id indexes both, and the map leads from a name back to an id. Loading fills slots by their place
// in the chunk, run-time additions go on the end, and deleting empties a slot without moving the
// others, so an id held elsewhere does not come to mean another sprite until the table is freed.
// Textures are made in a separate pass over the filled slots.
struct SpriteTable {
    std::vector<CSprite*> slots;
    std::vector<char*> names;  // owned copies; null for an empty or unnamed slot
    StringHashMap byName{8};
};

SpriteTable& SpriteTableGet()
{
    static SpriteTable table;
    return table;
}

char* SpriteTableCopyName(const char* name)
{
    if (name == nullptr) return nullptr;
    const size_t length = std::strlen(name);
    auto* copy = new char[length + 1];
    std::memcpy(copy, name, length + 1);
    return copy;
}

// Drops the slot's name from the map when the map still gives it this slot.
void SpriteTableForgetName(int32_t index)
{
    SpriteTable& table = SpriteTableGet();
    const char* name = table.names[static_cast<size_t>(index)];
    if (name == nullptr) return;
    // With sprites 3 and 7 both named "a" the map gives 7, so deleting 3 must leave the entry
    // alone.
    const int32_t* found = table.byName.Find(name);
    if (found != nullptr && *found == index) table.byName.Delete(name);
}

// The slot must already exist in both vectors. Its old name is freed but a sprite already there is
// not, so callers pass an empty slot. The sprite's name points at the table's copy and dies with
// it.
void SpriteTableStore(int32_t index, CSprite* sprite, const char* name)
{
    SpriteTable& table = SpriteTableGet();
    const auto slot = static_cast<size_t>(index);
    delete[] table.names[slot];
    table.slots[slot] = sprite;
    table.names[slot] = SpriteTableCopyName(name);
    sprite->index = index;
    sprite->name = table.names[slot];
    // The later of two sprites with one name owns the name.
    if (sprite->name != nullptr) table.byName.Insert(sprite->name, index);
}

}  // namespace

CSprite* Sprite_Get(int32_t index)
{
    const SpriteTable& table = SpriteTableGet();
    // An id out of range gives null, just as an emptied slot does, so callers need one test for
    // both.
    if (index < 0 || static_cast<size_t>(index) >= table.slots.size()) return nullptr;
    return table.slots[static_cast<size_t>(index)];
}

bool Sprite_Exists(int32_t index) { return Sprite_Get(index) != nullptr; }

int32_t Sprite_Find(const char* name)
{
    if (name == nullptr) return -1;
    const int32_t* found = SpriteTableGet().byName.Find(name);
    return found != nullptr ? *found : -1;
}

const char* Sprite_GetName(int32_t index)
{
    if (!Sprite_Exists(index)) return "<undefined>";
    const char* name = SpriteTableGet().names[static_cast<size_t>(index)];
    return name != nullptr ? name : "<undefined>";
}

int32_t Sprite_AddNamed(CSprite* sprite, const char* name)
{
    SpriteTable& table = SpriteTableGet();
    const auto index = static_cast<int32_t>(table.slots.size());
    // Both vectors grow by a null entry first, since the store writes by index and frees the name
    // it finds there.
    table.slots.push_back(nullptr);
    table.names.push_back(nullptr);
    SpriteTableStore(index, sprite, name);
    return index;
}

int32_t Sprite_Add(CSprite* sprite) { return Sprite_AddNamed(sprite, nullptr); }

void Sprite_Delete(int32_t index)
{
    CSprite* sprite = Sprite_Get(index);
    if (sprite == nullptr) return;
    SpriteTable& table = SpriteTableGet();
    // The map entry goes first, because finding it needs the name that is freed just below.
    SpriteTableForgetName(index);
    table.slots[static_cast<size_t>(index)] = nullptr;
    delete[] table.names[static_cast<size_t>(index)];
    table.names[static_cast<size_t>(index)] = nullptr;
    delete sprite;
}

// Counts empty slots too, so it is one past the highest id rather than the number of sprites.
int32_t Sprite_Count() { return static_cast<int32_t>(SpriteTableGet().slots.size()); }

int32_t Sprite_CountExisting()
{
    int32_t count = 0;
    for (const CSprite* sprite : SpriteTableGet().slots) count += sprite != nullptr ? 1 : 0;
    return count;
}

void Sprite_CollectIds(void (*visit)(int32_t id, void* context), void* context)
{
    const SpriteTable& table = SpriteTableGet();
    // Size and slot are read afresh at each step, so visit may delete sprites or add them; added
    // ones are visited as well.
    for (size_t i = 0; i < table.slots.size(); ++i)
        if (table.slots[i] != nullptr) visit(static_cast<int32_t>(i), context);
}

void Sprite_FreeAll()
{
    SpriteTable& table = SpriteTableGet();
    for (CSprite* sprite : table.slots) {
        if (sprite == nullptr) continue;
        sprite->ReleaseTextures();
        delete sprite;
    }
    for (char* name : table.names) delete[] name;
    table.slots.clear();
    table.slots.shrink_to_fit();
    table.names.clear();
    table.names.shrink_to_fit();
    table.byName.Clear();
}

void Sprite_Init() { Sprite_FreeAll(); }

bool Sprite_Load(const ChunkView& chunk)
{
    uint32_t count = 0;
    // One word for the count, then one offset per sprite: 12 bytes leave room for (12 - 4) / 4 =
    // 2. A count that does not fit is refused before the old table is dropped.
    if (!chunk.Word(0, &count) || count > (chunk.length - 4) / 4) {
        GameData_Fail("The SPRT chunk's count does not fit its %u bytes", chunk.length);
        return false;
    }
    Sprite_Init();
    SpriteTable& table = SpriteTableGet();
    table.slots.assign(count, nullptr);
    table.names.assign(count, nullptr);
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t offset = 0;
        chunk.Word(4 + 4 * i, &offset);
        // A zero offset leaves an empty slot, so the sprites after it keep their ids.
        if (offset == 0) continue;
        auto* sprite = new CSprite();
        uint32_t nameOffset = 0;
        // This sprite is not in the table yet, so it is deleted by hand; freeing the table then
        // takes those stored before it, and a failed load leaves no sprites.
        if (!sprite->LoadFromChunk(chunk, offset) || !chunk.FileWord(offset, &nameOffset)) {
            delete sprite;
            Sprite_FreeAll();
            return false;
        }
        SpriteTableStore(static_cast<int32_t>(i), sprite, chunk.Text(nameOffset));
    }
    return true;
}

void Sprite_InitTextures()
{
    for (CSprite* sprite : SpriteTableGet().slots) {
        if (sprite == nullptr) continue;
        sprite->CreateTextures(false);
        sprite->BuildFrameEntries();
    }
}

void Sprite_MarkInstancesBBoxDirty(int32_t index)
{
    if (g_RunRoom == nullptr) return;
    // Deactivated instances are marked as well, so their boxes do not go stale while they are out
    // of play.
    for (RoomInstanceList* list : {&g_RunRoom->m_Active, &g_RunRoom->m_Deactive})
        for (CInstance* instance = list->first; instance != nullptr; instance = instance->m_pNext) {
            if (instance->i_spriteindex != index) continue;
            instance->m_Instflags |= INSTANCE_BBOX_DIRTY;
            CollisionTree_MarkDirty(instance);
        }
}

// The sprite table: one slot per sprite id (null for an empty slot), each
// slot's name, and the name map. Ids are never reused or compacted.
#include <cstdio>
#include <string>

#include "runner/assets/sprite.h"
#include "runner/assets/sprite_runtime.h"
#include "runner/core/hash_map.h"
#include "runner/core/object/named_slots.h"
#include "runner/gamedata/game_data.h"
#include "runner/gfx/gfx_hooks.h"
#include "runner/gfx/texture/texture_page_entry.h"
#include "runner/lang/ref_validity_hooks.h"

namespace {

// Owns the sprites and finds them by id or by name. The table is made on first use, which also
// gives the graphics layer its sprite callbacks. The slots hold each sprite and its name, and the
// map leads from a name back to an id, so adding and removing must keep the two in step. Loading a
// chunk replaces the whole table, and textures and frame entries are built in a separate pass.
struct SpriteTable {
    NamedSlots<CSprite> slots;
    StringHashMap byName{8};
};

bool SpriteTableFirstFrameTexture(int32_t index, int32_t* texture);

SpriteTable& SpriteTableMake()
{
    static SpriteTable table;
    g_GfxHooks.spriteExists = Sprite_Exists;
    g_GfxHooks.spriteFirstFrameTexture = SpriteTableFirstFrameTexture;
    g_GfxHooks.spriteBuildFromImageRequest = [](int32_t index, ImageLoadRequest* request) {
        return Sprite_LoadFromImageRequest(Sprite_Get(index), request);
    };
    return table;
}

// The graphics layer learns of sprites once the table exists.
SpriteTable& SpriteTableGet()
{
    static SpriteTable& table = SpriteTableMake();
    return table;
}

bool SpriteTableFirstFrameTexture(int32_t index, int32_t* texture)
{
    const CSprite* sprite = Sprite_Get(index);
    if (sprite == nullptr) return false;
    const TexturePageEntry* entry = sprite->GetFrameEntry(0);
    *texture = entry != nullptr ? entry->texture : sprite->GetFrameTexture(0);
    // True says only that the sprite exists; the texture may still be -1, as for a vector sprite.
    return true;
}

// Drops the slot's name from the map when the map still gives it this slot.
void SpriteTableForgetName(int32_t index)
{
    SpriteTable& table = SpriteTableGet();
    const char* name = table.slots.Name(index);
    if (name == nullptr) return;
    const int32_t* found = table.byName.Find(name);
    // If slots 3 and 7 share a name, the map gives 7. Forgetting 3 then leaves the entry alone,
    // while forgetting 7 removes it without handing the name back to 3.
    if (found != nullptr && *found == index) table.byName.Delete(name);
}

void SpriteTableStore(int32_t index, CSprite* sprite, const char* name)
{
    SpriteTable& table = SpriteTableGet();
    sprite->index = index;
    sprite->name = table.slots.Store(index, sprite, name);
    // The later of two sprites with one name owns the name.
    if (sprite->name != nullptr) table.byName.Insert(sprite->name, index);
}

}  // namespace

CSprite* Sprite_Get(int32_t index) { return SpriteTableGet().slots.Get(index); }

bool Sprite_Exists(int32_t index) { return Sprite_Get(index) != nullptr; }

int32_t Sprite_Find(const char* name)
{
    if (name == nullptr) return -1;
    const int32_t* found = SpriteTableGet().byName.Find(name);
    return found != nullptr ? *found : -1;
}

// Never null: a sprite without a name reads the same as an empty slot, even one that still keeps a
// name.
const char* Sprite_GetName(int32_t index)
{
    if (!Sprite_Exists(index)) return "<undefined>";
    const char* name = SpriteTableGet().slots.Name(index);
    return name != nullptr ? name : "<undefined>";
}

// The table takes ownership, so the sprite must come from new: removal deletes it.
int32_t Sprite_AddNamed(CSprite* sprite, const char* name)
{
    const int32_t index = SpriteTableGet().slots.Append();
    SpriteTableStore(index, sprite, name);
    return index;
}

int32_t Sprite_Add(CSprite* sprite) { return Sprite_AddNamed(sprite, nullptr); }

bool Sprite_Delete(int32_t index)
{
    CSprite* sprite = Sprite_Get(index);
    if (sprite == nullptr) return false;
    Sprite_CancelImageRequests(index);
    // The name is read through the slot, so it has to leave the map before the slot is forgotten.
    SpriteTableForgetName(index);
    SpriteTableGet().slots.Forget(index);
    delete sprite;
    return true;
}

int32_t Sprite_AppendSlot(bool enterName)
{
    SpriteTable& table = SpriteTableGet();
    const int32_t index = table.slots.Append();
    char name[256];
    std::snprintf(name, sizeof name, "__newsprite%d", index);
    auto* sprite = new CSprite();
    sprite->index = index;
    sprite->name = table.slots.Store(index, sprite, name);
    // Without this, Sprite_Find misses the sprite until Sprite_EnterName runs.
    if (enterName) table.byName.Insert(sprite->name, index);
    return index;
}

void Sprite_EnterName(int32_t id)
{
    SpriteTable& table = SpriteTableGet();
    CSprite* sprite = table.slots.Get(id);
    if (sprite == nullptr) return;
    // Loaders clear the record; the slot gives it back its identity.
    sprite->index = id;
    // CSprite::Clear nulls the sprite's name pointer, so it is fetched again from the slot.
    sprite->name = table.slots.Name(id);
    if (sprite->name != nullptr) table.byName.Insert(sprite->name, id);
}

void Sprite_DropSlot(int32_t id)
{
    SpriteTable& table = SpriteTableGet();
    CSprite* sprite = table.slots.Get(id);
    SpriteTableForgetName(id);
    table.slots.Forget(id);
    delete sprite;
    // With ten slots, dropping id 9 lets the next append use 9 again; dropping id 4 leaves a hole.
    if (id == table.slots.Count() - 1) table.slots.DropLastIfEmpty();
}

int32_t Sprite_CreateEmpty() { return Sprite_AppendSlot(true); }

void Sprite_FillEmptySlot(int32_t id)
{
    SpriteTable& table = SpriteTableGet();
    if (id < 0 || id >= table.slots.Count() || table.slots.Get(id) != nullptr) return;
    // Storing frees the slot's old name: keep a copy of it first.
    const std::string name = table.slots.Name(id) != nullptr ? table.slots.Name(id) : "";
    auto* sprite = new CSprite();
    sprite->index = id;
    sprite->name = table.slots.Store(id, sprite, name.empty() ? nullptr : name.c_str());
}

int32_t Sprite_Count() { return SpriteTableGet().slots.Count(); }

int32_t Sprite_CountExisting()
{
    int32_t count = 0;
    for (const CSprite* sprite : SpriteTableGet().slots.Items()) count += sprite != nullptr ? 1 : 0;
    return count;
}

void Sprite_CollectIds(void (*visit)(int32_t id, void* context), void* context)
{
    const NamedSlots<CSprite>& slots = SpriteTableGet().slots;
    // The count is read again on each pass, so sprites that visit appends are reached as well.
    for (int32_t i = 0; i < slots.Count(); ++i)
        if (slots.Get(i) != nullptr) visit(i, context);
}

void Sprite_FreeAll()
{
    SpriteTable& table = SpriteTableGet();
    table.slots.Clear([](CSprite* sprite) {
        // The destructor releases textures too, but by then it finds only -1 and skips them.
        sprite->ReleaseTextures();
        delete sprite;
    });
    table.byName.Clear();
}

void Sprite_Init() { Sprite_FreeAll(); }

bool Sprite_Load(const ChunkView& chunk)
{
    uint32_t count = 0;
    // Dividing the length avoids overflow in 4 * count: 20 bytes leave room for 4 offsets after
    // the count. A bad count fails before the current table is freed.
    if (!chunk.Word(0, &count) || count > (chunk.length - 4) / 4) {
        GameData_Fail("The SPRT chunk's count does not fit its %u bytes", chunk.length);
        return false;
    }
    Sprite_Init();
    SpriteTableGet().slots.Resize(count);
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t offset = 0;
        chunk.Word(4 + 4 * i, &offset);
        // A zero offset leaves an empty slot, so later sprites keep their ids.
        if (offset == 0) continue;
        auto* sprite = new CSprite();
        uint32_t nameOffset = 0;
        if (!sprite->LoadFromChunk(chunk, offset) || !chunk.FileWord(offset, &nameOffset)) {
            // This sprite is not in the table yet, so Sprite_FreeAll would miss it.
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
    for (CSprite* sprite : SpriteTableGet().slots.Items()) {
        if (sprite == nullptr) continue;
        // Textures come first because BuildFrameEntries copies their ids into the entries.
        sprite->CreateTextures(false);
        sprite->BuildFrameEntries();
    }
}

// Reference checks learn of sprites once the table is linked.
[[maybe_unused]] static const bool s_spriteRefsHooked = (g_RefValidityHooks.assetExists[1] = Sprite_Exists, true);

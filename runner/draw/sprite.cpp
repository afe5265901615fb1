// The sprite table: one slot per sprite index, a null slot for a deleted sprite.
#include "runner/draw/sprite.h"

#include <cstddef>
#include <vector>

namespace {

// Keeps the sprites in one growing vector where a sprite's index is its position. Deleting empties
// a slot without moving the others, so remaining indexes stay valid and Sprite_Count includes
// empty slots. Only Sprite_FreeAll makes numbering start again from 0.
std::vector<CSprite*>& Slots()
{
    static std::vector<CSprite*> slots;
    return slots;
}

}  // namespace

CSprite* Sprite_Get(int32_t index)
{
    const std::vector<CSprite*>& slots = Slots();
    if (index < 0 || static_cast<std::size_t>(index) >= slots.size()) return nullptr;
    return slots[static_cast<std::size_t>(index)];
}

bool Sprite_Exists(int32_t index) { return Sprite_Get(index) != nullptr; }

int32_t Sprite_Add(CSprite* sprite)
{
    std::vector<CSprite*>& slots = Slots();
    sprite->index = static_cast<int32_t>(slots.size());
    slots.push_back(sprite);
    return sprite->index;
}

void Sprite_Delete(int32_t index)
{
    CSprite* sprite = Sprite_Get(index);
    if (sprite == nullptr) return;
    // Emptied before the delete, so a lookup made while the sprite is destroyed already finds
    // null.
    Slots()[static_cast<std::size_t>(index)] = nullptr;
    delete sprite;
}

int32_t Sprite_Count() { return static_cast<int32_t>(Slots().size()); }

void Sprite_FreeAll()
{
    std::vector<CSprite*>& slots = Slots();
    for (CSprite* sprite : slots) delete sprite;
    slots.clear();
    slots.shrink_to_fit();
}

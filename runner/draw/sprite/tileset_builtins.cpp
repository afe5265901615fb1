// The tileset built-ins: name, texture, texture coordinates and the
// information struct of a tileset.
#include "runner/draw/sprite/tileset_builtins.h"

#include <cstdint>
#include <cstdio>

#include "runner/assets/background.h"
#include "runner/core/array/array_thing.h"
#include "runner/core/error/error.h"
#include "runner/core/memory/memory_manager.h"
#include "runner/core/object/plain_struct.h"
#include "runner/core/object/struct_building.h"
#include "runner/core/value/value.h"
#include "runner/gfx/graphics_results.h"
#include "runner/gfx/texture/texture.h"
#include "runner/gfx/texture/texture_load_manager.h"
#include "runner/gfx/texture/texture_pages.h"
#include "runner/script/argument_getters.h"
#include "runner/script/builtin_table.h"

namespace {

// Answers script questions about a tileset given by index in the first argument. The texture and
// coordinate functions show this message for a missing tileset and leave the result as it was,
// while the information function answers undefined. F_TilesetGetInfo fills a new struct with plain
// numbers and then has TilesetBuiltins_Frames add a nested struct holding one array for each
// animated tile. Values built on the way sit in local RValues, which are released once they have
// been set as members.
constexpr const char* kTilesetNoBackground = "Trying to get texture from non-existing background.";

// Releases what the value held before replacing it, so the value must already be initialised; that
// is why locals are set to undefined first.
void TilesetBuiltins_NewStruct(RValue* value)
{
    RValue_Release(value);
    RValue_SetNewStruct(value);
    Struct_InitObject(value);
}

// A tile is animated when its row starts with a tile and, up to the first
// 0, shows some tile other than itself; its frames are that run.
int32_t TilesetBuiltins_AnimationLength(const CBackground& tileset, int32_t tile)
{
    // Widened to 64 bits before multiplying, as tile times row length can pass the 32-bit range:
    // 40000 * 60000 is 2.4 billion. The caller must have checked that the table exists.
    const int32_t* row = tileset.tileFrames + int64_t{tile} * tileset.framesPerTile;
    int32_t length = 0;
    bool other = false;
    // For tile 5, a row of 5, 6, 7, 0 gives 3, while 5, 5, 0 gives 0 because it shows only itself.
    // A row with no 0 ends at framesPerTile.
    while (length < tileset.framesPerTile && row[length] != 0) {
        other = other || row[length] != tile;
        ++length;
    }
    return other ? length : 0;
}

void TilesetBuiltins_Frames(OVObjectBase* info, const CBackground& tileset)
{
    RValue frames;
    RValue_InitUndefined(&frames);
    TilesetBuiltins_NewStruct(&frames);
    // With no frame table the nested struct is still set, but empty, so scripts can read the
    // member in either case.
    if (tileset.tileFrames != nullptr && tileset.framesPerTile > 0) {
        for (int32_t tile = 0; tile < tileset.tileCount; ++tile) {
            const int32_t length = TilesetBuiltins_AnimationLength(tileset, tile);
            // Still tiles get no member, so a script must check that a tile's key exists before
            // reading it.
            if (length == 0) continue;
            const int32_t* row = tileset.tileFrames + int64_t{tile} * tileset.framesPerTile;
            RValue list;
            RValue_InitUndefined(&list);
            RefArray* array = Array_Create();
            array->m_ownerTag = g_CurrentArrayOwner;
            // One cleared slot for each frame of the run; the closing 0 is not counted in length
            // and so is not stored.
            array->m_pItems = static_cast<RValue*>(MM_AllocClear(sizeof(RValue) * static_cast<uint64_t>(length)));
            array->m_length = length;
            for (int32_t i = 0; i < length; ++i) RValue_InitReal(&array->m_pItems[i], row[i]);
            list.arr = array;
            list.flags = 0;
            list.kind = VALUE_ARRAY;
            // Room for any 32-bit number: the longest, -2147483648, takes 11 characters and the
            // terminator.
            char key[16];
            std::snprintf(key, sizeof key, "%d", tile);
            OVObjectBase_SetMemberValue(frames.obj, key, &list, 0);
            RValue_Release(&list);
        }
    }
    OVObjectBase_SetMemberValue(info, "frames", &frames, 0);
    RValue_Release(&frames);
}

}  // namespace

void F_TilesetGetTexture(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    const CBackground* tileset = Background_Get(Arg_GetInt32(args, 0));
    if (tileset == nullptr) {
        Error_Show("%s", kTilesetNoBackground);
        return;
    }
    RValue_Release(&result);
    // The pointer value carries the texture number itself, not an address. Going through intptr_t
    // widens it to pointer size with its sign kept.
    result.ptr = reinterpret_cast<void*>(static_cast<intptr_t>(Background_GetTexture(tileset)));
    result.flags = 0;
    result.kind = VALUE_PTR;
}

void F_TilesetGetUvs(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    const CBackground* tileset = Background_Get(Arg_GetInt32(args, 0));
    if (tileset == nullptr) {
        Error_Show("%s", kTilesetNoBackground);
        return;
    }
    const TexturePageEntry* entry = tileset->pageEntry;
    // A missing entry gives a null page, so the one test below covers both, and entry is known not
    // to be null after it.
    const TexturePage* page = entry != nullptr ? GR_Texture_Get(entry->texture) : nullptr;
    if (page == nullptr || page->texture == nullptr || page->texture->width == 0 || page->texture->height == 0) {
        Graphics_ReturnRealArray(&result, 8, 0.0, 0.0, 1.0, 1.0, 0.0, 0.0, 1.0, 1.0);
        return;
    }
    const auto tw = static_cast<float>(page->texture->width);
    const auto th = static_cast<float>(page->texture->height);
    // The share of the original width left after trimming: 48 of 64 gives 0.75. The cast keeps
    // this from being an integer division, and an original width of 0 gives 1 instead of dividing
    // by it.
    const double xRatio =
        entry->originalWidth != 0 ? static_cast<double>(entry->cropWidth) / entry->originalWidth : 1.0;
    const double yRatio =
        entry->originalHeight != 0 ? static_cast<double>(entry->cropHeight) / entry->originalHeight : 1.0;
    // An entry at x 256 and 128 wide on a 1024 wide texture gives 0.25 and 0.375. The division is
    // done in float and widened afterwards, so the results carry float precision.
    Graphics_ReturnRealArray(&result, 8, static_cast<double>(static_cast<float>(entry->x) / tw),
                             static_cast<double>(static_cast<float>(entry->y) / th),
                             static_cast<double>(static_cast<float>(entry->x + entry->w) / tw),
                             static_cast<double>(static_cast<float>(entry->y + entry->h) / th),
                             static_cast<double>(entry->xOffset), static_cast<double>(entry->yOffset), xRatio, yRatio);
}

void F_TilesetGetName(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    RValue_SetString(&result, Background_GetName(Arg_GetInt32(args, 0)));
}

void F_TilesetGetInfo(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    const CBackground* tileset = Background_Get(Arg_GetInt32(args, 0));
    if (tileset == nullptr) {
        // The old value is released before undefined is written over it, since whatever it held
        // could not be reached afterwards.
        RValue_Release(&result);
        RValue_InitUndefined(&result);
        return;
    }
    TilesetBuiltins_NewStruct(&result);
    OVObjectBase* info = result.obj;
    OVObjectBase_SetMemberReal(info, "width", tileset->width, 0);
    OVObjectBase_SetMemberReal(info, "height", tileset->height, 0);
    // Given here as a real number, whereas F_TilesetGetTexture answers with a pointer value.
    OVObjectBase_SetMemberReal(info, "texture", tileset->TextureId(), 0);
    OVObjectBase_SetMemberReal(info, "tile_width", tileset->tileWidth, 0);
    OVObjectBase_SetMemberReal(info, "tile_height", tileset->tileHeight, 0);
    OVObjectBase_SetMemberReal(info, "tile_horizontal_separator", tileset->tileHSep, 0);
    OVObjectBase_SetMemberReal(info, "tile_vertical_separator", tileset->tileVSep, 0);
    OVObjectBase_SetMemberReal(info, "tile_columns", tileset->tileColumns, 0);
    OVObjectBase_SetMemberReal(info, "tile_count", tileset->tileCount, 0);
    OVObjectBase_SetMemberReal(info, "frame_count", tileset->framesPerTile, 0);
    // Divided as a double so that fractions of a millisecond survive: 16667 gives 16.667.
    OVObjectBase_SetMemberReal(info, "frame_length_ms", static_cast<double>(tileset->frameLength) / 1000.0, 0);
    TilesetBuiltins_Frames(info, *tileset);
}

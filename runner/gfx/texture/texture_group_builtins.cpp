// The texturegroup_* built-ins: a group's contents and status by name,
// loading and unloading dynamic groups, and the load manager's modes.
#include "runner/gfx/texture/texture_group_builtins.h"

#include "runner/core/array/array_thing.h"
#include "runner/core/command_line.h"
#include "runner/core/console.h"
#include "runner/core/error/error.h"
#include "runner/core/memory/memory_manager.h"
#include "runner/core/value/value.h"
#include "runner/debug/debug_overlay.h"
#include "runner/gfx/gfx_hooks.h"
#include "runner/gfx/texture/texture_groups.h"
#include "runner/gfx/texture/texture_load_manager.h"
#include "runner/script/argument_getters.h"

namespace texture_group_builtins {

// result := a new array of count zeros; its items for the caller to fill.
RValue* NewArray(RValue& result, int32_t count)
{
    RefArray* array = Array_Create();
    array->m_ownerTag = g_CurrentArrayOwner;
    // With a count of 0 no items are allocated, so callers must not touch the returned pointer;
    // their loops then run zero times.
    if (count > 0) {
        array->m_pItems = static_cast<RValue*>(MM_AllocClear(sizeof(RValue) * static_cast<uint64_t>(count)));
        array->m_length = count;
    }
    // The old value is released before the fields are overwritten, since the lines below would
    // otherwise lose whatever it referred to.
    RValue_Release(&result);
    result.arr = array;
    result.flags = 0;
    result.kind = VALUE_ARRAY;
    return array->m_pItems;
}

// Selects which pointer and count pair of a TextureGroup ReturnList copies out.
enum class GroupList { Pages, Sprites, Fonts, Tilesets };

// One of the group's lists as an array of reals; a group that is not found
// gives an empty one.
void ReturnList(RValue& result, int32_t argc, RValue* args, GroupList list, const char* countError)
{
    if (argc != 1) {
        // The empty array is stored before the error is raised, so the result is already a valid
        // array whatever Error_Show does.
        NewArray(result, 0);
        Error_Show("%s", countError);
        return;
    }
    const TextureGroup* group = TextureGroup_FindByName(Arg_GetString(args, 0), nullptr);
    const int32_t* values = nullptr;
    int32_t count = 0;
    // For a name no group has, the count stays 0 and the caller gets an empty array without an
    // error.
    if (group != nullptr) {
        switch (list) {
        case GroupList::Pages:
            values = group->pages;
            count = group->pageCount;
            break;
        case GroupList::Sprites:
            values = group->sprites;
            count = group->spriteCount;
            break;
        case GroupList::Fonts:
            values = group->fonts;
            count = group->fontCount;
            break;
        case GroupList::Tilesets:
            values = group->tilesets;
            count = group->tilesetCount;
            break;
        }
    }
    RValue* items = NewArray(result, count);
    // Each number is copied as a real, so the script's array is independent of the group table.
    // For the page list these are texture ids once TextureGroup_RemapPages has run, and the
    // chunk's own indices before that.
    for (int32_t i = 0; i < count; ++i) RValue_InitReal(&items[i], values[i]);
}

// The group a name argument names, with its index and the name. Null for an
// argument that is not a string (the name stays null: such a call is quietly
// refused) and for a name no group has.
const TextureGroup* NamedGroup(int32_t argc, const RValue* args, int32_t* index, const char** name)
{
    // The kind is tested before the string is fetched, so a number is turned away here and not
    // converted to a name.
    if (argc < 1 || RValue_Kind(&args[0]) != VALUE_STRING) return nullptr;
    *name = Arg_GetString(args, 0);
    return TextureGroup_FindByName(*name, index);
}

}  // namespace texture_group_builtins

void F_TextureGroupGetTextures(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    texture_group_builtins::ReturnList(result, argc, args, texture_group_builtins::GroupList::Pages,
                                       "texturegroup_get_textures() - needs the name of the texture group");
}

void F_TextureGroupGetSprites(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    texture_group_builtins::ReturnList(result, argc, args, texture_group_builtins::GroupList::Sprites,
                                       "texturegroup_get_sprites() - needs the name of the texture group");
}

void F_TextureGroupGetFonts(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    texture_group_builtins::ReturnList(result, argc, args, texture_group_builtins::GroupList::Fonts,
                                       "texturegroup_get_fonts() - needs the name of the texture group");
}

void F_TextureGroupGetTilesets(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    texture_group_builtins::ReturnList(result, argc, args, texture_group_builtins::GroupList::Tilesets,
                                       "texturegroup_get_tilesets() - needs the name of the texture group");
}

// Every group, the runner's own included.
void F_TextureGroupGetNames(RValue& result, CInstance*, CInstance*, int32_t, RValue*)
{
    // The count is read once and used for both the allocation and the loop, so the writes stay
    // inside the array.
    const int32_t count = TextureGroup_Count();
    RValue* items = texture_group_builtins::NewArray(result, count);
    // No null test is needed on the name: TGIN_Load refuses a group without one.
    for (int32_t i = 0; i < count; ++i) RValue_InitString(&items[i], TextureGroup_Get(i)->name);
}

void F_TextureGroupLoad(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    // The failure answer is set first, so each early return leaves -1; only a load the manager
    // accepts turns it into 0.
    RValue_AssignReal(&result, -1.0);
    int32_t index = -1;
    const char* name = nullptr;
    if (texture_group_builtins::NamedGroup(argc, args, &index, &name) == nullptr) {
        // A null name means the argument was missing or not a string, and then nothing is printed.
        if (name != nullptr) g_ErrorConsole->Output("texturegroup_load(): Texture group \"%s\" not found\n", name);
        return;
    }
    // Prefetching is on unless the script passes a second argument that is false.
    const bool prefetch = argc > 1 ? Arg_GetBool(args, 1) : true;
    TextureLoadManager* manager = g_pTextureLoadManager;
    // The manager's own setting decides whether the load runs in the background. Without a manager
    // the index is not used and the answer stays -1.
    if (manager != nullptr && manager->LoadGroup(index, prefetch, manager->asynchronousLoading != 0))
        RValue_AssignReal(&result, 0.0);
}

void F_TextureGroupUnload(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    // Same convention as for loading: -1 unless the manager reports the group unloaded, then 0.
    RValue_AssignReal(&result, -1.0);
    int32_t index = -1;
    const char* name = nullptr;
    if (texture_group_builtins::NamedGroup(argc, args, &index, &name) == nullptr) {
        if (name != nullptr) g_ErrorConsole->Output("texturegroup_load(): Texture group %s not found\n", name);
        return;
    }
    // The index was set by the name lookup above, which succeeded if this line is reached.
    if (g_pTextureLoadManager != nullptr && g_pTextureLoadManager->UnloadGroup(index)) RValue_AssignReal(&result, 0.0);
}

void F_TextureGroupGetStatus(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    // This is also the value of TEXTURE_GROUP_UNKNOWN, so a script sees the same number for a
    // group that is not found and for a status that can't be determined.
    RValue_AssignReal(&result, -1.0);
    int32_t index = -1;
    const char* name = nullptr;
    if (texture_group_builtins::NamedGroup(argc, args, &index, &name) == nullptr) {
        if (name != nullptr) g_ErrorConsole->Output("texturegroup_load(): Texture group %s not found\n", name);
        return;
    }
    // The index is known to be good here, so an unknown status can only mean that there is no load
    // manager.
    const int32_t status = TextureGroup_GetStatus(index);
    if (status == TEXTURE_GROUP_UNKNOWN)
        g_ErrorConsole->Output("texturegroup_load(): Texture group %s status can't be determined\n", name);
    RValue_AssignReal(&result, status);
}

// Arguments: explicit mode, then the debug view (which opens the overlay's
// texture-group window), then the fallback sprite.
void F_TextureGroupSetMode(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    // Nothing further down changes the result, so a script gets -1 whether or not the modes were
    // set.
    RValue_AssignReal(&result, -1.0);
    TextureLoadManager* manager = g_pTextureLoadManager;
    if (manager == nullptr) return;
    // The flag is stored inverted: explicit mode on means automatic loading off, and
    // GR_Texture_EnsureLoaded then starts no load for an ordinary page unless forced. An argument
    // left out keeps its setting as it was.
    if (argc >= 1) manager->automaticLoading = Arg_GetBool(args, 0) ? 0 : 1;
    if (argc >= 2) {
        const bool debug = Arg_GetBool(args, 1);
        manager->debugView = debug ? 1 : 0;
        const uint32_t flags = DebugOverlay_GetFlags();
        // Switching on also opens the overlay, as the display is drawn only as part of it.
        // Switching off clears the group bit alone, so an overlay that is open for other displays
        // stays open.
        DebugOverlay_SetFlags(debug ? flags | OVERLAY_FLAG_TEXTURE_GROUPS | OVERLAY_FLAG_OPEN
                                    : flags & ~OVERLAY_FLAG_TEXTURE_GROUPS);
    }
    if (argc >= 3) {
        const int32_t sprite = Arg_GetInt32(args, 2);
        if (GfxHooks_SpriteExists(sprite)) {
            manager->fallbackSprite = sprite;
        } else {
            g_ErrorConsole->Output("texturegroup_mode: Specified sprite %d does not exist, switching back to default\n",
                                   sprite);
            // An earlier choice is dropped as well, not kept, when the new sprite does not exist.
            manager->fallbackSprite = -1;
        }
    }
}

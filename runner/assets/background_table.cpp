// The background and tileset table: slots by index (null for an empty
// slot) with their names, and the BGND chunk reader.
#include <cstring>
#include <vector>

#include "runner/assets/background.h"
#include "runner/core/object/named_slots.h"
#include "runner/gamedata/chunk_view.h"
#include "runner/gamedata/game_data.h"
#include "runner/lang/ref_validity_hooks.h"

namespace {

// Keeps the backgrounds in one table of named slots that owns them, and answers lookups by index
// or name. Background_Load empties the table and refills it from the chunk, each record at its
// position there, so an empty slot still uses up an index. Background_InitTextures then walks the
// filled slots to make textures and page entries. The table is built on first use, so it does not
// depend on the order in which static objects are set up.
NamedSlots<CBackground>& BackgroundTableGet()
{
    static NamedSlots<CBackground> table;
    return table;
}

}  // namespace

CBackground* Background_Get(int32_t index) { return BackgroundTableGet().Get(index); }

bool Background_Exists(int32_t index) { return Background_Get(index) != nullptr; }

// The search is linear and case-sensitive, and the lowest index wins when a name occurs twice.
int32_t Background_Find(const char* name)
{
    if (name == nullptr) return -1;
    const NamedSlots<CBackground>& table = BackgroundTableGet();
    for (int32_t i = 0; i < table.Count(); ++i)
        if (table.Get(i) != nullptr && table.Name(i) != nullptr && std::strcmp(table.Name(i), name) == 0) return i;
    return -1;
}

// An empty slot and a background without a name give different texts, so callers can tell them
// apart.
const char* Background_GetName(int32_t index)
{
    if (!Background_Exists(index)) return "<undefined>";
    const char* name = BackgroundTableGet().Name(index);
    return name != nullptr ? name : "";
}

// Ids are appended; whatever the vector already holds stays.
void Background_GetIds(std::vector<int32_t>* ids)
{
    const NamedSlots<CBackground>& table = BackgroundTableGet();
    for (int32_t i = 0; i < table.Count(); ++i)
        if (table.Get(i) != nullptr) ids->push_back(i);
}

// Counts slots, empty ones included, so it bounds an index loop but is not the number of
// backgrounds.
int32_t Background_Count() { return BackgroundTableGet().Count(); }

// The table takes ownership and later deletes the background, so it must come from new.
int32_t Background_Add(CBackground* background, const char* name)
{
    NamedSlots<CBackground>& table = BackgroundTableGet();
    const int32_t index = table.Append();
    table.Store(index, background, name);
    return index;
}

void Background_Clear()
{
    BackgroundTableGet().Clear([](CBackground* background) { delete background; });
}

void Background_FreeAll() { Background_Clear(); }

bool Background_Load(const ChunkView& chunk)
{
    Background_Clear();
    uint32_t count = 0;
    // The count is compared with the room left after its own word: 20 bytes hold (20 - 4) / 4 = 4
    // offsets, so a count of 5 is refused.
    if (!chunk.Word(0, &count) || count > (chunk.length - 4) / 4) {
        GameData_Fail("The BGND chunk's count does not fit its %u bytes", chunk.length);
        return false;
    }
    NamedSlots<CBackground>& table = BackgroundTableGet();
    table.Resize(count);
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t offset = 0;
        chunk.Word(4 + 4 * i, &offset);
        // The slot stays null, which keeps the indices of later records in step with the game
        // data.
        if (offset == 0) continue;
        auto* background = new CBackground();
        uint32_t nameOffset = 0;
        const bool read = background->LoadFromChunk(chunk, offset) && chunk.FileWord(offset, &nameOffset);
        const char* name = read ? chunk.Text(nameOffset) : nullptr;
        // A zero name offset is allowed and means no name; only a nonzero one without a text is an
        // error. LoadFromChunk has already reported its own failures.
        if (read && nameOffset != 0 && name == nullptr)
            GameData_Fail("Background record at offset %u names a text outside the file", offset);
        // The new record is not in the table yet, so it is deleted separately. Clearing the rest
        // makes the load all or nothing.
        if (!read || (nameOffset != 0 && name == nullptr)) {
            delete background;
            Background_Clear();
            return false;
        }
        table.Store(static_cast<int32_t>(i), background, name);
    }
    return true;
}

void Background_InitTextures()
{
    for (CBackground* background : BackgroundTableGet().Items()) {
        if (background == nullptr) continue;
        // The texture comes first because MakePageEntry copies its id.
        background->CreateTexture();
        background->MakePageEntry();
    }
}

bool Background_GetSize(int32_t index, int32_t* width, int32_t* height)
{
    // When the slot is empty, width and height are left untouched.
    const CBackground* background = Background_Get(index);
    if (background == nullptr) return false;
    *width = background->width;
    *height = background->height;
    return true;
}

// Reference checks learn of backgrounds once the table is linked, under both
// of their kinds (4 backgrounds, 9 tile sets: one table).
[[maybe_unused]] static const bool s_backgroundRefsHooked =
    (g_RefValidityHooks.assetExists[4] = Background_Exists, g_RefValidityHooks.assetExists[9] = Background_Exists,
     true);

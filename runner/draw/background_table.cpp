// The background and tileset table: slots by index (null for an empty
// slot) with their names, and the BGND chunk reader.
#include <cstring>
#include <vector>

#include "runner/draw/background.h"
#include "runner/script/global_variables_services.h"
#include "runner/shell/chunk_view.h"
#include "runner/shell/game_data.h"
#include "runner/shell/startup_services.h"

namespace {

// The two vectors run in parallel: one index addresses a slot and its name, so they must change
// length together.
struct BackgroundTable {
    std::vector<CBackground*> slots;
    std::vector<char*> names;  // owned copies; null for an empty or unnamed slot
};

BackgroundTable& BackgroundTableGet()
{
    static BackgroundTable table;
    return table;
}

char* BackgroundTableCopyName(const char* name)
{
    if (name == nullptr) return nullptr;
    const size_t length = std::strlen(name);
    auto* copy = new char[length + 1];
    std::memcpy(copy, name, length + 1);
    return copy;
}

// The slot must already exist in both vectors. A background already there is overwritten without
// being freed, and both callers pass an empty slot.
void BackgroundTableStore(size_t slot, CBackground* background, const char* name)
{
    BackgroundTable& table = BackgroundTableGet();
    // Freed before name is copied, so name must not be this slot's own text.
    delete[] table.names[slot];
    table.slots[slot] = background;
    table.names[slot] = BackgroundTableCopyName(name);
}

}  // namespace

CBackground* Background_Get(int32_t index)
{
    const BackgroundTable& table = BackgroundTableGet();
    if (index < 0 || static_cast<size_t>(index) >= table.slots.size()) return nullptr;
    return table.slots[static_cast<size_t>(index)];
}

bool Background_Exists(int32_t index) { return Background_Get(index) != nullptr; }

// Linear search by exact, case-sensitive match; the lowest index wins when names repeat, and -1
// means none.
int32_t Background_Find(const char* name)
{
    if (name == nullptr) return -1;
    const BackgroundTable& table = BackgroundTableGet();
    for (size_t i = 0; i < table.slots.size(); ++i)
        if (table.slots[i] != nullptr && table.names[i] != nullptr && std::strcmp(table.names[i], name) == 0)
            return static_cast<int32_t>(i);
    return -1;
}

// An empty or out-of-range slot gives "<undefined>", an unnamed background an empty string. A
// stored name stays owned by the table and dies with Background_Clear.
const char* Background_GetName(int32_t index)
{
    if (!Background_Exists(index)) return "<undefined>";
    const char* name = BackgroundTableGet().names[static_cast<size_t>(index)];
    return name != nullptr ? name : "";
}

// Appends to ids without clearing it, in ascending index order.
void Background_GetIds(std::vector<int32_t>* ids)
{
    const BackgroundTable& table = BackgroundTableGet();
    for (size_t i = 0; i < table.slots.size(); ++i)
        if (table.slots[i] != nullptr) ids->push_back(static_cast<int32_t>(i));
}

// Counts empty slots too, so it bounds the indices rather than counting backgrounds.
int32_t Background_Count() { return static_cast<int32_t>(BackgroundTableGet().slots.size()); }

// The table takes ownership: Background_Clear deletes the background. The name is copied.
int32_t Background_Add(CBackground* background, const char* name)
{
    BackgroundTable& table = BackgroundTableGet();
    table.slots.push_back(nullptr);
    table.names.push_back(nullptr);
    BackgroundTableStore(table.slots.size() - 1, background, name);
    return static_cast<int32_t>(table.slots.size() - 1);
}

void Background_Clear()
{
    BackgroundTable& table = BackgroundTableGet();
    for (CBackground* background : table.slots) delete background;
    for (char* name : table.names) delete[] name;
    table.slots.clear();
    table.slots.shrink_to_fit();
    table.names.clear();
    table.names.shrink_to_fit();
}

void Background_FreeAll() { Background_Clear(); }

bool Background_Load(const ChunkView& chunk)
{
    Background_Clear();
    uint32_t count = 0;
    // The count word is followed by one 4-byte offset per slot, so a 20-byte chunk allows (20 - 4)
    // / 4 = 4. If the count cannot be read, the subtraction is never reached.
    if (!chunk.Word(0, &count) || count > (chunk.length - 4) / 4) {
        GameData_Fail("The BGND chunk's count does not fit its %u bytes", chunk.length);
        return false;
    }
    BackgroundTable& table = BackgroundTableGet();
    table.slots.assign(count, nullptr);
    table.names.assign(count, nullptr);
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t offset = 0;
        chunk.Word(4 + 4 * i, &offset);
        // A zero offset leaves the slot null, which keeps the later indices in place.
        if (offset == 0) continue;
        auto* background = new CBackground();
        uint32_t nameOffset = 0;
        const bool read = background->LoadFromChunk(chunk, offset) && chunk.FileWord(offset, &nameOffset);
        const char* name = read ? chunk.Text(nameOffset) : nullptr;
        if (read && nameOffset != 0 && name == nullptr)
            GameData_Fail("Background record at offset %u names a text outside the file", offset);
        // One bad record abandons the whole load. This background is not in the table yet, so
        // Background_Clear would miss it and it is deleted separately.
        if (!read || (nameOffset != 0 && name == nullptr)) {
            delete background;
            Background_Clear();
            return false;
        }
        BackgroundTableStore(i, background, name);
    }
    return true;
}

void Background_InitTextures()
{
    for (CBackground* background : BackgroundTableGet().slots) {
        if (background == nullptr) continue;
        background->CreateTexture();
        background->MakePageEntry();
    }
}

// Width and height are left untouched when the slot is empty or out of range.
bool Background_GetSize(int32_t index, int32_t* width, int32_t* height)
{
    const CBackground* background = Background_Get(index);
    if (background == nullptr) return false;
    *width = background->width;
    *height = background->height;
    return true;
}

// The string table and the chunks that are lists of words: FEAT and NINE.
#include "runner/core/console.h"
#include "runner/gamedata/game_data.h"
#include "runner/gamedata/game_data_readers.h"

// {u32 count, then count u32 words}, kept in place.
bool GameData_ReadCountedList(const ChunkView& chunk, const char* what, CodeIndexList* list)
{
    uint32_t count = 0;
    // Dividing the room left avoids the overflow that count * 4 could cause. A 20-byte chunk has
    // room for (20 - 4) / 4 = 4 words, so a count of 5 is refused.
    if (!chunk.Word(0, &count) || count > (chunk.length - 4) / 4) {
        GameData_Fail("The %s chunk's count does not fit its %u bytes", what, chunk.length);
        return false;
    }
    list->count = count;
    // Counted from the start of the file, not of the chunk, so the list can be read later without
    // its chunk.
    list->offset = chunk.start + 4;
    return true;
}

bool STRG_Load(const ChunkView& chunk)
{
    CodeIndexList list;
    if (!GameData_ReadCountedList(chunk, "STRG", &list)) return false;
    // Every string is {u32 length, text, terminator}; check each once, here.
    for (uint32_t i = 0; i < list.count; ++i) {
        uint32_t offset = 0;
        chunk.FileWord(list.offset + i * 4, &offset);
        // Offset 0 marks an entry without a string. It is valid, and GameData_StringEntry later
        // gives null text for it.
        if (offset == 0) continue;
        uint32_t length = 0;
        // The tests run in this order so that the terminator is read only once its place is known
        // to be inside the file. With a 100-byte file and offset 90, the text starts at 94: length
        // 5 puts the terminator at 99, the last byte, and length 6 is refused.
        if (!chunk.FileWord(offset, &length) || offset + 4 > chunk.fileSize ||
            length >= chunk.fileSize - (offset + 4) || chunk.file[offset + 4 + length] != 0) {
            GameData_Fail("String %u at offset %u runs past the end of the file", i, offset);
            return false;
        }
    }
    // Set only after every string has passed, so a failed load leaves the previous table as it
    // was.
    g_StringTable.count = list.count;
    g_StringTable.tableOffset = list.offset;
    return true;
}

// Null means either an index out of range or an entry without a string; GameData_StringEntry tells
// the two apart by its result.
const char* GameData_GetString(uint32_t index)
{
    const char* text = nullptr;
    GameData_StringEntry(index, &text);
    return text;
}

bool GameData_StringEntry(uint32_t index, const char** text)
{
    *text = nullptr;
    if (g_GameData.data == nullptr || index >= g_StringTable.count) return false;
    // A view over the whole block, because the table and its entries hold offsets from the start
    // of the file.
    ChunkView file{g_GameData.data, g_GameData.size, 0, g_GameData.size, 0};
    uint32_t offset = 0;
    // The entry points at the length word; the text begins four bytes later.
    if (file.FileWord(g_StringTable.tableOffset + index * 4, &offset) && offset != 0) *text = file.Text(offset + 4);
    return true;
}

uint32_t GameData_ListEntry(const CodeIndexList& list, uint32_t index)
{
    ChunkView file{g_GameData.data, g_GameData.size, 0, g_GameData.size, 0};
    uint32_t word = 0;
    // An index past the end gives 0, the same as a stored zero, so callers that must tell them
    // apart check the count first.
    if (index < list.count) file.FileWord(list.offset + index * 4, &word);
    return word;
}

bool FEAT_Load(const ChunkView& chunk)
{
    // The list goes straight into the global, so it stays set even when a name below is refused.
    if (!GameData_ReadCountedList(chunk, "FEAT", &g_FeatureStrings)) return false;
    for (uint32_t i = 0; i < g_FeatureStrings.count; ++i) {
        // Reads through g_GameData, not through the chunk, so the block must already be installed
        // there when this runs.
        const uint32_t offset = GameData_ListEntry(g_FeatureStrings, i);
        if (offset != 0 && chunk.Text(offset) == nullptr) {
            GameData_Fail("Feature name %u at offset %u lies outside the file", i, offset);
            return false;
        }
    }
    return true;
}

bool NINE_Load(const ChunkView& /*chunk*/)
{
    g_ErrorConsole->Output("Nine-slice resource type not handled yet\n");
    return true;
}

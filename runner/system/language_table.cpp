/*
 * Turns the chunk of localised texts into one global table of pointer arrays. Loading first frees
 * the old table, then reads the counts, checks them against the chunk's length, and only then
 * allocates and fills the arrays in file order. The strings are not copied, so freeing releases
 * the arrays alone. A chunk that cannot be read is reported and leaves an empty table, and the
 * load still succeeds.
 */
#include "runner/system/language_table.h"

#include "runner/core/console.h"
#include "runner/core/memory/memory_manager.h"

LanguageTable g_LanguageTable;

namespace language_table {

bool Read(const ChunkView& chunk, LanguageTable* table, const char** why)
{
    uint32_t languages = 0, entries = 0;
    if (!chunk.Word(4, &languages) || !chunk.Word(8, &entries)) {
        *why = "the chunk is too short for its counts";
        return false;
    }
    const auto languageCount = static_cast<int32_t>(languages);
    // A count of 0x80000000 or more turns negative here and so counts as an empty table, not as an
    // error.
    const auto entryCount = static_cast<int32_t>(entries);
    if (languageCount < 1 || entryCount < 1) return true;  // an empty table, status -1
    // Three leading words, one per entry name, and per language its name, region and texts: 2
    // languages with 3 entries need 3 + 3 + 2 * 5 = 16 words, or 64 bytes.
    const uint64_t words = 3 + static_cast<uint64_t>(entries) + static_cast<uint64_t>(languages) * (entries + 2ull);
    if (words * 4 > chunk.length) {
        *why = "the counts do not fit in the chunk";
        return false;
    }
    table->languageCount = languageCount;
    table->entryCount = entryCount;
    table->entryNames = static_cast<const char**>(MM_AllocClear(sizeof(const char*) * entries));
    table->languages = static_cast<LanguageRecord*>(MM_AllocClear(sizeof(LanguageRecord) * languages));
    // The first offset follows the three leading words. Each call of `next` moves on by one word,
    // so the order of the calls below is the file's layout and must not change.
    uint32_t at = 12;
    // An offset of 0, or one that names no text inside the file, is the null
    // text; the rest of the chunk is read on.
    auto next = [&]() {
        uint32_t offset = 0;
        chunk.Word(at, &offset);
        at += 4;
        return chunk.Text(offset);
    };
    for (uint32_t i = 0; i < entries; ++i) table->entryNames[i] = next();
    for (uint32_t l = 0; l < languages; ++l) {
        LanguageRecord& record = table->languages[l];
        record.texts = static_cast<const char**>(MM_AllocClear(sizeof(const char*) * entries));
        record.name = next();
        record.region = next();
        for (uint32_t i = 0; i < entries; ++i) record.texts[i] = next();
    }
    // Set last, so a status of 0 goes only with filled arrays.
    table->status = 0;
    return true;
}

}  // namespace language_table

bool Language_LoadChunk(const ChunkView& chunk)
{
    Language_Free();
    const char* why = nullptr;
    if (!language_table::Read(chunk, &g_LanguageTable, &why)) {
        g_DebugConsole->Output("LANG: %s; no languages read\n", why);
        Language_Free();
    }
    return true;
}

void Language_Free()
{
    LanguageTable& table = g_LanguageTable;
    // The text arrays go first, because the pointers to them are kept in the `languages` array
    // freed next.
    if (table.languages != nullptr)
        for (int32_t l = 0; l < table.languageCount; ++l) MM_Free(table.languages[l].texts);
    MM_Free(table.languages);
    MM_Free(table.entryNames);
    // Back to null pointers, zero counts and status -1, so that a second call finds no languages
    // to walk.
    table = LanguageTable{};
}

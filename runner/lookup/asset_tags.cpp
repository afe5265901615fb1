/*
 * Keeps a list of tags for each asset key, read from the TAGS chunk and changed at run time. A
 * tag's text is stored once in s_tags, and the lists hold that stored pointer, so tags are
 * compared by pointer and not by their letters. Callers must therefore get a tag from
 * AssetTags_Find or AssetTags_Intern before they add, remove or test it. TAGS_Load empties both
 * tables before it reads, and AssetTags_Free ends the life of the run-time texts.
 */
#include "runner/lookup/asset_tags.h"

#include "runner/core/console.h"
#include "runner/core/hash_map.h"
#include "runner/core/memory/memory_manager.h"
#include "runner/core/string/string_helpers.h"

namespace asset_tags {

struct StoredTag {
    // Also the key of its own entry. A tag from the file points into the file's data, which must
    // outlive the set.
    const char* text;
    bool owned;  // a run-time copy, freed with the set
};

// Copied into the map by value, so the map does not free items; whoever drops or replaces a list
// must do it.
struct TagList {
    int32_t count;
    int32_t capacity;
    const char** items;
};

using TagSet = CHashMap<const char*, StoredTag, CStringKeyTraits>;
using AssetMap = CHashMap<int32_t, TagList, IdKeyTraits>;

// Both tables are made on first use, and null means that nothing is stored yet.
TagSet* s_tags = nullptr;
AssetMap* s_assets = nullptr;

TagSet& Tags()
{
    if (s_tags == nullptr) s_tags = new TagSet(8);
    return *s_tags;
}

AssetMap& Assets()
{
    if (s_assets == nullptr) s_assets = new AssetMap(8);
    return *s_assets;
}

// The map is keyed by signed numbers. The cast keeps the bits, so casting back in
// AssetTags_ForEachHolding gives the same key.
int32_t KeyOf(uint32_t key) { return static_cast<int32_t>(key); }

TagList* ListOf(uint32_t key) { return s_assets != nullptr ? s_assets->Find(KeyOf(key)) : nullptr; }

bool Contains(const TagList& list, const char* tag)
{
    // Compares pointers: an equal text at another address does not match.
    for (int32_t i = 0; i < list.count; ++i)
        if (list.items[i] == tag) return true;
    return false;
}

// The stored text of a text read from the file, storing it when new.
const char* InternFileText(const char* text)
{
    if (const StoredTag* stored = Tags().Find(text)) return stored->text;
    Tags().Insert(text, StoredTag{text, false});
    return text;
}

// Reads the chunk into the tables; false at the first count or offset that
// leaves the chunk or the file, with what was wrong in why.
bool Read(const ChunkView& chunk, const char** why)
{
    uint32_t tagCount = 0;
    // The chunk holds the version at 0, the tag count at 4 and the text offsets from 8. Dividing
    // the room left avoids an overflow in 4 * tagCount: a length of 20 leaves room for (20 - 8) /
    // 4 = 3 tags.
    if (!chunk.Word(4, &tagCount) || tagCount > (chunk.length - 8) / 4) {
        *why = "the tag count does not fit in the chunk";
        return false;
    }
    for (uint32_t i = 0; i < tagCount; ++i) {
        uint32_t offset = 0;
        chunk.Word(8 + 4 * i, &offset);
        if (offset == 0) continue;
        const char* text = chunk.Text(offset);
        if (text == nullptr) {
            *why = "a tag text lies outside the file";
            return false;
        }
        InternFileText(text);
    }
    // The asset count follows the last tag offset: with 3 tags it lies at 20, and the record
    // offsets start at 24.
    const uint32_t assetsAt = 8 + 4 * tagCount;
    uint32_t assetCount = 0;
    if (!chunk.Word(assetsAt, &assetCount) || assetCount > (chunk.length - assetsAt - 4) / 4) {
        *why = "the asset count does not fit in the chunk";
        return false;
    }
    for (uint32_t i = 0; i < assetCount; ++i) {
        uint32_t record = 0;
        chunk.Word(assetsAt + 4 + 4 * i, &record);
        if (record == 0) continue;
        uint32_t key = 0, count = 0;
        // A record is a key, a count and that many text offsets, placed by file offset and not
        // within the chunk. The first test keeps record + 4 and the later subtraction from
        // wrapping. In a file of 100 bytes, a record at 80 can hold (100 - 80 - 8) / 4 = 3 tags.
        if (record > chunk.fileSize - 8 || !chunk.FileWord(record, &key) || !chunk.FileWord(record + 4, &count) ||
            count > (chunk.fileSize - record - 8) / 4) {
            *why = "an asset record runs past the end of the file";
            return false;
        }
        // Room for at least one pointer, so that a record without tags does not ask for zero
        // bytes.
        auto** items = static_cast<const char**>(MM_AllocClear(sizeof(const char*) * (count > 0 ? count : 1)));
        int32_t stored = 0;
        bool whole = true;
        for (uint32_t k = 0; k < count; ++k) {
            uint32_t offset = 0;
            chunk.FileWord(record + 8 + 4 * k, &offset);
            if (offset == 0) continue;
            const char* text = chunk.Text(offset);
            if (text == nullptr) {
                // Does not return yet: the list must first go into the map, where AssetTags_Free
                // can find its array and free it.
                whole = false;
                break;
            }
            items[stored++] = InternFileText(text);
        }
        // When a key comes twice the later record wins, and the earlier array has to be freed
        // before its list is replaced.
        if (TagList* old = Assets().Find(KeyOf(key))) MM_Free(old->items);
        Assets().Insert(KeyOf(key), TagList{stored, static_cast<int32_t>(count), items});
        if (!whole) {
            *why = "a tag text of an asset lies outside the file";
            return false;
        }
    }
    return true;
}

}  // namespace asset_tags

using namespace asset_tags;

// Answers true on each path: a short, unknown or damaged chunk leaves the game without tags but
// does not fail the load.
bool TAGS_Load(const ChunkView& chunk)
{
    AssetTags_Free();
    Tags();
    Assets();
    uint32_t version = 0;
    if (!chunk.Word(0, &version)) {
        g_DebugConsole->Output("TAGS: the chunk is too short for its version; no tags read\n");
        return true;
    }
    if (version != TAGS_VERSION) {
        g_OutputConsole->Output("unknown TAGS_VERSION:%d expected:%d\n", static_cast<int32_t>(version),
                                static_cast<int32_t>(TAGS_VERSION));
        return true;
    }
    const char* why = nullptr;
    if (!Read(chunk, &why)) {
        g_DebugConsole->Output("TAGS: %s; no tags read\n", why);
        // Drops what was read before the error, so a damaged chunk gives no tags rather than some
        // of them.
        AssetTags_Free();
    }
    return true;
}

void AssetTags_Free()
{
    if (s_assets != nullptr) {
        s_assets->ForEach([](int32_t, TagList& list) { MM_Free(list.items); });
        delete s_assets;
        s_assets = nullptr;
    }
    if (s_tags != nullptr) {
        s_tags->ForEach([](const char*, StoredTag& tag) {
            // Texts from the file belong to the file's data and are left alone. Pointers to
            // run-time copies handed out by AssetTags_Intern are dead after this.
            if (tag.owned) String_Free(const_cast<char*>(tag.text));
        });
        delete s_tags;
        s_tags = nullptr;
    }
}

const char* AssetTags_Find(const char* text)
{
    if (s_tags == nullptr || text == nullptr) return nullptr;
    const StoredTag* stored = s_tags->Find(text);
    return stored != nullptr ? stored->text : nullptr;
}

const char* AssetTags_Intern(const char* text)
{
    // The empty text is refused, so it cannot become a tag.
    if (text == nullptr || text[0] == '\0') return nullptr;
    if (const char* known = AssetTags_Find(text)) return known;
    // The caller's text may not last, so the set keeps its own copy, as both key and value.
    char* copy = String_Duplicate(text);
    Tags().Insert(copy, StoredTag{copy, true});
    return copy;
}

bool AssetTags_Add(uint32_t key, const std::vector<const char*>& tags)
{
    TagList* list = ListOf(key);
    if (list == nullptr) {
        Assets().Insert(KeyOf(key), TagList{0, 0, nullptr});
        // Looked up again because the map holds its own list, not the temporary passed to Insert.
        list = ListOf(key);
    }
    const int32_t before = list->count;
    const int64_t needed = static_cast<int64_t>(list->count) + static_cast<int64_t>(tags.size());
    // Makes room as if all the given tags were new: 3 held and 2 given grow the array to 5, even
    // if one is already there.
    if (needed > list->capacity) {
        list->items =
            static_cast<const char**>(MM_ReAlloc(list->items, sizeof(const char*) * static_cast<size_t>(needed)));
        list->capacity = static_cast<int32_t>(needed);
    }
    // Contains sees the tags added so far, so one given twice is added once.
    for (const char* tag : tags)
        if (!Contains(*list, tag)) list->items[list->count++] = tag;
    return list->count > before;
}

bool AssetTags_Remove(uint32_t key, const std::vector<const char*>& tags)
{
    TagList* list = ListOf(key);
    if (list == nullptr) return false;
    bool removed = false;
    for (const char* tag : tags) {
        for (int32_t i = 0; i < list->count; ++i) {
            if (list->items[i] != tag) continue;
            // The last tag fills the gap, so the order is not kept: removing a from a, b, c leaves
            // c, b.
            list->items[i] = list->items[--list->count];
            removed = true;
            break;
        }
    }
    return removed;
}

bool AssetTags_Clear(uint32_t key)
{
    TagList* list = ListOf(key);
    if (list == nullptr) return false;
    // The entry and its array stay for reuse, so AssetTags_Get still answers true for this key,
    // with no tags.
    list->count = 0;
    return true;
}

bool AssetTags_Get(uint32_t key, std::vector<const char*>* tags)
{
    tags->clear();
    const TagList* list = ListOf(key);
    if (list == nullptr) return false;
    tags->assign(list->items, list->items + list->count);
    return true;
}

bool AssetTags_Has(uint32_t key, const char* tag)
{
    const TagList* list = ListOf(key);
    return list != nullptr && Contains(*list, tag);
}

void AssetTags_ForEachHolding(const std::vector<const char*>& tags, void (*visit)(uint32_t key, void* context),
                              void* context)
{
    if (s_assets == nullptr) return;
    s_assets->ForEach([&](int32_t key, const TagList& list) {
        for (const char* tag : tags) {
            if (!Contains(list, tag)) continue;
            visit(static_cast<uint32_t>(key), context);
            // Leaves the lambda, not the walk: an asset holding several of the tags is visited
            // once, and the next asset follows.
            return;
        }
    });
}

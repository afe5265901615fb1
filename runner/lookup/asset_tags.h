// Tags of assets: the texts the game data gives assets (the TAGS chunk) and
// the ones game code adds at run time.
//
// An asset key is the asset's index in its low 24 bits and its kind (as the
// asset lookup numbers kinds) in the high 8. Every tag text is stored once,
// in the tag set; tag lists hold the stored texts, so tags compare by
// pointer. Texts read from the game data stay in its image; texts added at
// run time are copies the set owns.
#pragma once

#include <cstdint>
#include <vector>

#include "runner/gamedata/chunk_view.h"

constexpr uint32_t TAGS_VERSION = 1;

inline uint32_t AssetTag_Key(int32_t index, int32_t kind)
{
    return (static_cast<uint32_t>(index) & 0xFFFFFFu) | static_cast<uint32_t>(kind) << 24;
}

// The TAGS chunk: version, tag count, that many text offsets, asset count,
// that many record offsets; a record is the asset key, a tag count and that
// many text offsets. Offsets are file offsets, 0 for none. A chunk of another
// version, or one whose counts or offsets leave the file, is reported on a
// console and leaves no tags. Never fails the load.
bool TAGS_Load(const ChunkView& chunk);
// Forgets every tag (the game data's texts go with its image).
void AssetTags_Free();

// The stored text of a tag, or null when no asset ever had it; Intern adds an
// unknown non-empty text (a copy).
const char* AssetTags_Find(const char* text);
const char* AssetTags_Intern(const char* text);

// Operations on one asset, with tags given as stored texts.
// True when at least one was appended (tags already there are skipped).
bool AssetTags_Add(uint32_t key, const std::vector<const char*>& tags);
// True when at least one was removed; the last tag takes a removed one's place.
bool AssetTags_Remove(uint32_t key, const std::vector<const char*>& tags);
// True when the asset had a tag list; it is emptied.
bool AssetTags_Clear(uint32_t key);
// The asset's tags in list order; false when it has no list.
bool AssetTags_Get(uint32_t key, std::vector<const char*>* tags);
bool AssetTags_Has(uint32_t key, const char* tag);
// Calls visit(key) once for every asset holding at least one of the tags,
// in the map's slot order.
void AssetTags_ForEachHolding(const std::vector<const char*>& tags, void (*visit)(uint32_t key, void* context),
                              void* context);

/*
 * Writes the TAGS and LANG chunks from their descriptions. TAGS reserves an offset slot per asset
 * and patches each one when that asset's record begins, while LANG is written straight through.
 */
#include "tools/gamedata/tags_writer.h"

#include "tools/gamedata/chunk_builder.h"
#include "tools/gamedata/game_description.h"

namespace gamedata {

void WriteTags(GameDataWriter& writer, const TagsDescription& tags)
{
    ChunkBuilder& chunk = writer.AddChunk("TAGS");
    chunk.U32(tags.version);
    chunk.U32(static_cast<uint32_t>(tags.tags.size()));
    for (const std::string& tag : tags.tags) chunk.StringRef(tag);
    chunk.U32(static_cast<uint32_t>(tags.assets.size()));
    const uint32_t recordSlots = chunk.Size();
    chunk.Pad(4 * tags.assets.size());
    for (size_t i = 0; i < tags.assets.size(); ++i) {
        const AssetTagsDescription& asset = tags.assets[i];
        chunk.PatchLabelRef(recordSlots + 4 * static_cast<uint32_t>(i), chunk.Here());
        // Packs index and kind into one word: index 5 of kind 2 gives 0x02000005. The mask keeps a
        // large index out of the kind byte.
        chunk.U32((asset.index & 0xFFFFFFu) | asset.kind << 24);
        chunk.U32(static_cast<uint32_t>(asset.tags.size()));
        for (const std::string& tag : asset.tags) chunk.StringRef(tag);
    }
}

void WriteLanguages(GameDataWriter& writer, const LanguagesDescription& languages)
{
    ChunkBuilder& chunk = writer.AddChunk("LANG");
    chunk.U32(1);
    chunk.U32(static_cast<uint32_t>(languages.languages.size()));
    chunk.U32(static_cast<uint32_t>(languages.entries.size()));
    for (const std::optional<std::string>& entry : languages.entries) chunk.StringRef(entry);
    for (const LanguageDescription& language : languages.languages) {
        chunk.StringRef(language.name);
        chunk.StringRef(language.region);
        // Runs over the entries, not the texts, so each language has the same number of slots; a
        // language with too few texts gets null references and surplus texts are dropped.
        for (size_t i = 0; i < languages.entries.size(); ++i)
            chunk.StringRef(i < language.texts.size() ? language.texts[i] : std::nullopt);
    }
}

}  // namespace gamedata

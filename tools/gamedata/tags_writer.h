#pragma once

namespace gamedata {

class GameDataWriter;
struct TagsDescription;
struct LanguagesDescription;

// The tag chunk (TAGS): the version, the tag count and each tag text's
// offset, the asset count and each asset record's offset; a record is the
// asset key (index | kind << 24), its tag count and each tag text's offset.
void WriteTags(GameDataWriter& writer, const TagsDescription& tags);
// The language chunk (LANG): a word (1), the language count, the entry
// count, each entry name's offset, then per language its name's and
// region's offsets and one text offset per entry.
void WriteLanguages(GameDataWriter& writer, const LanguagesDescription& languages);

}  // namespace gamedata

// Line tables: an instruction's offset to a pair {code offset, character
// offset in the source}, and a character offset to a source line, with the
// source's "#line" directives applied.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

class VMBuffer;

// The pairs lie in the game-data file as they were written, not always on a
// 4-byte boundary: read their fields through the accessors.
struct LinePair {
    int32_t codeOffset;
    int32_t charOffset;
};
inline int32_t LinePair_CodeOffset(const LinePair* pair)
{
    int32_t value;
    std::memcpy(&value, reinterpret_cast<const char*>(pair) + offsetof(LinePair, codeOffset), 4);
    return value;
}
inline int32_t LinePair_CharOffset(const LinePair* pair)
{
    int32_t value;
    std::memcpy(&value, reinterpret_cast<const char*>(pair) + offsetof(LinePair, charOffset), 4);
    return value;
}

// The last pair whose code offset is not above the offset; null when there
// is no table, no pair, or the first pair is already beyond.
const LinePair* DebugInfo_FindEntry(const VMBuffer* lineTable, int32_t codeOffset);
// The line of the pair's character offset, -1 for a null pair or source. A
// file named by a "#line" directive goes to *file (a copy the caller frees
// with MM_Free) when asked for.
int32_t DebugInfo_LineForOffset(const LinePair* pair, const char* source, char** file);
// The text of the pair's line (at most 255 bytes, in a static buffer), or
// "<unknown source line>".
const char* DebugInfo_SourceLineText(const LinePair* pair, const char* source);

// One entry per line of a source: the character offset of the newline that
// starts it (0 for the first), its number and the file a directive named.
struct LineDirective {
    int32_t charOffset;
    int32_t line;
    const char* file;
};
struct LineDirectiveTable {
    LineDirective* entries;
    int32_t count;
};
// Built once per source text and kept for the program's life.
const LineDirectiveTable* LineDirectives_Get(const char* source);

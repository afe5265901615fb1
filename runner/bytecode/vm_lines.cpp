/*
 * Turns a code offset into a source line for error reports and stepping. A search of the line
 * table gives a pair, whose character offset is then looked up in a per-source table of line
 * starts, built on first use and cached. Line text is found separately, by walking the source
 * itself. Offsets count decoded UTF-8 characters, not bytes, so every walk over a source has to
 * decode.
 */
#include "runner/bytecode/vm_lines.h"

#include <cstdlib>
#include <cstring>

#include "runner/bytecode/vm_buffer.h"
#include "runner/core/hash_map.h"
#include "runner/core/memory/memory_manager.h"
#include "runner/core/value/js_conversions.h"

namespace {

using LineMap = CHashMap<const void*, LineDirectiveTable*, PointerKeyTraits>;

// Keyed by the source's address, so a text must stay in place and unchanged once it has been
// looked up. The map is never freed.
LineMap& Lines()
{
    static LineMap* map = new LineMap(8);
    return *map;
}

char* CopyText(const char* begin, size_t length)
{
    auto* copy = static_cast<char*>(MM_Alloc(length + 1));
    std::memcpy(copy, begin, length);
    copy[length] = '\0';
    return copy;
}

// A "#line N" or "#line FILE N" directive at text: sets *line to N - 1 and
// *file to the file named, if any.
void ReadDirective(const char* text, int32_t* line, const char** file)
{
    // Skips the six characters of "#line ", which the caller has already matched.
    const char* cursor = text + 6;
    while (*cursor == ' ' || *cursor == '\t') ++cursor;
    const char* word = cursor;
    while (*cursor != '\0' && *cursor != ' ' && *cursor != '\t' && *cursor != '\n' && *cursor != '\r') ++cursor;
    // The word is a number only if its digits reach its end: "12" is a line number, "12a" a file
    // name.
    const bool wordIsNumber = word != cursor && std::strspn(word, "0123456789") == static_cast<size_t>(cursor - word);
    if (!wordIsNumber && word != cursor) {
        *file = CopyText(word, static_cast<size_t>(cursor - word));
        while (*cursor == ' ' || *cursor == '\t') ++cursor;
        word = cursor;
    }
    *line = static_cast<int32_t>(std::strtol(word, nullptr, 10)) - 1;
}

LineDirectiveTable* BuildDirectives(const char* source)
{
    int32_t newlines = 0;
    for (const char* c = source; *c != '\0'; ++c)
        if (*c == '\n') ++newlines;
    auto* table = static_cast<LineDirectiveTable*>(MM_Alloc(sizeof(LineDirectiveTable)));
    // One entry per newline, plus the first line's and the closing one.
    table->entries = static_cast<LineDirective*>(MM_Alloc(sizeof(LineDirective) * static_cast<size_t>(newlines + 2)));
    table->entries[0] = {0, 1, nullptr};
    int32_t count = 1;
    int32_t line = 1;
    const char* file = nullptr;
    int32_t charOffset = 0;
    for (const char* cursor = source; *cursor != '\0'; ++charOffset) {
        const bool newline = *cursor == '\n';
        // Taken before decoding, which moves the cursor on to the first character of the next
        // line, where a directive would stand.
        const int32_t at = charOffset;
        UTF8_DecodeNext(&cursor);
        if (!newline) continue;
        if (std::strncmp(cursor, "#line ", 6) == 0) ReadDirective(cursor, &line, &file);
        ++line;
        table->entries[count++] = {at, line, file};
    }
    // The closing entry lies beyond every character.
    table->entries[count] = {charOffset + 1, line, file};
    // The closing entry is left out of the count, but the search still reads it as the last line's
    // successor.
    table->count = count;
    return table;
}

}  // namespace

const LinePair* DebugInfo_FindEntry(const VMBuffer* lineTable, int32_t codeOffset)
{
    if (lineTable == nullptr || lineTable->m_pCode == nullptr) return nullptr;
    const int32_t pairs = lineTable->m_size / 8;
    const uint8_t* pair = lineTable->m_pCode;
    const LinePair* found = nullptr;
    for (int32_t i = 0; i < pairs; ++i, pair += sizeof(LinePair)) {
        const auto* at = reinterpret_cast<const LinePair*>(pair);
        // Stopping at the first pair beyond the offset relies on the pairs being in ascending
        // order of code offset.
        if (LinePair_CodeOffset(at) > codeOffset) break;
        found = at;
    }
    return found;
}

const LineDirectiveTable* LineDirectives_Get(const char* source)
{
    if (LineDirectiveTable** found = Lines().Find(source)) return *found;
    LineDirectiveTable* table = BuildDirectives(source);
    Lines().Insert(source, table);
    return table;
}

int32_t DebugInfo_LineForOffset(const LinePair* pair, const char* source, char** file)
{
    if (pair == nullptr || source == nullptr) return -1;
    const LineDirectiveTable* table = LineDirectives_Get(source);
    const int32_t target = LinePair_CharOffset(pair);
    // The entry whose offset is at most the target and whose successor's is above it.
    int32_t low = 0;
    int32_t high = table->count - 1;
    int32_t found = -1;
    while (low <= high) {
        const int32_t middle = (low + high) / 2;
        if (table->entries[middle].charOffset <= target) {
            if (table->entries[middle + 1].charOffset > target) {
                found = middle;
                break;
            }
            low = middle + 1;
        } else {
            high = middle - 1;
        }
    }
    // A negative offset, or one at or past the closing entry, has no line.
    if (found < 0) return -1;
    const LineDirective& entry = table->entries[found];
    // Without a directive's file *file is left untouched, so the caller should set it beforehand.
    if (file != nullptr && entry.file != nullptr) *file = CopyText(entry.file, std::strlen(entry.file));
    return entry.line;
}

const char* DebugInfo_SourceLineText(const LinePair* pair, const char* source)
{
    // Shared by all calls: the next one overwrites the text returned before.
    static char text[256];
    if (pair == nullptr || source == nullptr) return "<unknown source line>";
    const char* cursor = source;
    const char* lineStart = source;
    const int32_t charOffset = LinePair_CharOffset(pair);
    // The walk never passes the text's last character, so a pair beyond the
    // end names the last line even when a newline ends the text.
    for (int32_t i = 0; i < charOffset && *cursor != '\0'; ++i) {
        const char* next = cursor;
        UTF8_DecodeNext(&next);
        if (*next == '\0') break;
        // The line start moves only when the walk steps past a newline: offset 2 in "a\nb" gives
        // "b".
        if (*cursor == '\n') lineStart = next;
        cursor = next;
    }
    size_t length = 0;
    while (length < sizeof text - 1 && lineStart[length] != '\0' && lineStart[length] != '\n') ++length;
    std::memcpy(text, lineStart, length);
    text[length] = '\0';
    return text;
}

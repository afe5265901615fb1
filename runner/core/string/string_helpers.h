// Plain text helpers. Every text they make comes from the memory manager and
// belongs to the caller, who gives it back with String_Free.
#pragma once

#include <cstddef>

// A copy; null for null.
char* String_Duplicate(const char* text);
// a followed by b; a null side counts as empty; null when both are null.
char* String_Concat(const char* a, const char* b);
// Bytes before the first zero byte, at most n; never reads beyond n bytes.
size_t String_LengthBounded(const char* buffer, size_t n);
// The part of the file name before its last '\\' or '/', with that separator
// when keepSeparator is set. A name without a separator (or whose part would be
// empty) gives an empty text; never null.
char* Support_GetFilePath(const char* fileName, bool keepSeparator);
void String_Free(char* text);
// The slot gets a copy of text (the copy is made first, so text may be the
// slot's own), and its old text is freed.
void String_Replace(char** slot, const char* text);

// printf-style text, as it stands, to the debug console. Texts of 1024 bytes
// or more are cut to the whole characters of their first 1023 bytes.
void Debug_Printf(const char* format, ...) __attribute__((format(printf, 1, 2)));

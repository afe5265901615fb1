// Numbered placeholders: "{0}", "{1}", ... of a format replaced by texts.
#pragma once

#include <cstdint>

// The formatted text from the memory manager (the caller frees it with
// MM_Free). A null format gives the empty text; placeholders without a text
// stay as written; replaced text is not scanned again.
// Stand-in: placeholder_format_pending.cpp, until the string built-ins bring
// the shared formatter.
char* String_FormatPlaceholders(const char* format, const char* const* texts, int32_t count);

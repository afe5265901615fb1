// Numbered placeholders: "{0}", "{1}", ... of a format replaced by texts.
// Shared by the string built-ins and the debug-message built-ins.
#pragma once

#include <cstdint>

// The formatted text from the memory manager (the caller frees it with
// MM_Free). A null format gives the empty text; placeholders without a text
// stay as written; replaced text is not scanned again. Placeholder texts are
// kept in five characters, so from index 1000 on they lose their closing
// brace: "{1000" stands for text 1000. Main thread only.
char* String_FormatPlaceholders(const char* format, const char* const* texts, int32_t count);

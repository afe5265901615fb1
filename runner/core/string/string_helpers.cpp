/*
 * Makes, joins, cuts and replaces zero-terminated texts in memory manager blocks, and sends
 * formatted messages to the debug console. Copies with a known length share one helper that adds
 * the terminator.
 */
#include "runner/core/string/string_helpers.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "runner/core/console.h"
#include "runner/core/memory/memory_manager.h"
#include "runner/core/string/utf8.h"

namespace {

char* CopyOf(const char* text, size_t length)
{
    char* copy = static_cast<char*>(MM_Alloc(length + 1));
    std::memcpy(copy, text, length);
    copy[length] = '\0';
    return copy;
}

// Shortens a text cut at an arbitrary byte so that it ends on a whole character.
void TrimPartialCharacter(char* text, size_t length)
{
    // Walks back over continuation bytes, so that start - 1 is the index of the last lead byte.
    size_t start = length;
    while (start > 0 && (static_cast<unsigned char>(text[start - 1]) & 0xC0) == 0x80) --start;
    if (start == 0) return;
    const auto lead = static_cast<unsigned char>(text[start - 1]);
    if (lead < 0x80) return;
    const size_t needed = (lead & 0xF8) == 0xF0 ? 4 : (lead & 0x20) != 0 ? 3 : 2;
    // A text of 1023 bytes ending in E2 82 has its lead at 1021; two bytes remain where three are
    // needed, so it is cut at 1021.
    if (length - (start - 1) < needed) text[start - 1] = '\0';
}

}  // namespace

char* String_Duplicate(const char* text)
{
    if (text == nullptr) return nullptr;
    return CopyOf(text, std::strlen(text));
}

char* String_Concat(const char* a, const char* b)
{
    if (a == nullptr && b == nullptr) return nullptr;
    if (a == nullptr) a = "";
    if (b == nullptr) b = "";
    const size_t lengthA = std::strlen(a);
    const size_t lengthB = std::strlen(b);
    char* joined = static_cast<char*>(MM_Alloc(lengthA + lengthB + 1));
    std::memcpy(joined, a, lengthA);
    // The extra byte brings b's terminator along.
    std::memcpy(joined + lengthA, b, lengthB + 1);
    return joined;
}

size_t String_LengthBounded(const char* buffer, size_t n)
{
    // The buffer need not be terminated; without a zero byte the answer is n.
    const void* zero = std::memchr(buffer, 0, n);
    return zero != nullptr ? static_cast<size_t>(static_cast<const char*>(zero) - buffer) : n;
}

char* Support_GetFilePath(const char* fileName, bool keepSeparator)
{
    const char* separator = fileName != nullptr ? UTF8_FindLastOf(fileName, '\\', '/') : nullptr;
    if (separator == nullptr) return CopyOf("", 0);
    // For "a/b.txt" the separator is at offset 1, giving "a/" when it is kept and "a" when not.
    return CopyOf(fileName, static_cast<size_t>(separator - fileName) + (keepSeparator ? 1 : 0));
}

void String_Free(char* text) { MM_Free(text); }

void String_Replace(char** slot, const char* text)
{
    char* copy = String_Duplicate(text);
    String_Free(*slot);
    *slot = copy;
}

void Debug_Printf(const char* format, ...)
{
    char text[1024];
    va_list arguments;
    va_start(arguments, format);
    const int wanted = vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    if (wanted < 0) return;
    // vsnprintf answers the full length wanted, so 1024 or more means that only 1023 bytes were
    // stored and the last character may be split.
    if (static_cast<size_t>(wanted) >= sizeof text) TrimPartialCharacter(text, sizeof text - 1);
    // The finished text goes through "%s" so that percent signs in it are not read as formats
    // again.
    g_DebugConsole->Output("%s", text);
}

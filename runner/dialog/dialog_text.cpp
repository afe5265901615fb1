/*
 * Small conversions around a dialog's texts, each working only on its arguments. Byte tests on
 * UTF-8 find character boundaries and count UTF-16 units; the rest counts prompt lines, joins a
 * login and parses a number.
 */
#include "runner/dialog/dialog_text.h"

#include <cstdlib>
#include <cstring>

std::string Dialog_CutDefault(const char* text)
{
    if (text == nullptr) return std::string();
    size_t length = std::strlen(text);
    if (length <= DIALOG_DEFAULT_TEXT_MAX) return std::string(text, length);
    // text[length] is the first byte dropped. A three-byte character starting at byte 8192 would
    // be split, so the cut steps back to 8192 and drops it whole.
    length = DIALOG_DEFAULT_TEXT_MAX;
    // Back to the start of the character the cut falls in.
    while (length > 0 && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80) --length;
    return std::string(text, length);
}

int32_t Dialog_Utf16Units(const std::string& text)
{
    int32_t units = 0;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte & 0xC0) == 0x80) continue;
        units += byte >= 0xF0 ? 2 : 1;
    }
    return units;
}

int32_t Dialog_CountPromptLines(const char* prompt, int32_t width, int32_t lineHeight, DialogMeasureFn measure)
{
    if (prompt == nullptr || prompt[0] == '\0') return 0;
    int32_t lines = 0;
    const char* piece = prompt;
    while (*piece != '\0') {
        const char* feed = std::strchr(piece, '\n');
        if (feed != nullptr) {
            ++lines;
            piece = feed + 1;
            continue;
        }
        const int32_t height = measure != nullptr ? measure(piece, width) : lineHeight;
        // With 16-pixel lines, "a\nb" counts 1 for the feed and 1 + 16 / 16 for the tail, 3 in
        // all.
        lines += 1 + (lineHeight > 0 ? height / lineHeight : 0);
        break;
    }
    return lines;
}

std::string Dialog_JoinLogin(const std::string& user, const std::string& password) { return user + "#" + password; }

int32_t Dialog_LoginStatus(bool confirmed, const std::string& user)
{
    if (!confirmed || user.empty()) return 0;
    return static_cast<int32_t>(user.size()) + 1;
}

double Dialog_ReadNumber(const char* text) { return text != nullptr ? std::strtod(text, nullptr) : 0.0; }

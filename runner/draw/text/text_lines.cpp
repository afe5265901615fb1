// Breaking text into lines, with and without a width limit, and the
// measures built on it.
#include <algorithm>

#include "runner/core/console.h"
#include "runner/core/string/utf8.h"
#include "runner/core/value/integer_arithmetic.h"
#include "runner/draw/font/font.h"
#include "runner/draw/text/text.h"

namespace {

constexpr int32_t kTextNoWrap = 10000000;

bool TextLines_IsBreak(uint32_t c) { return c == 13 || c == 10; }

// Past a line break at `at`: a CR LF or LF CR pair is one break.
int32_t TextLines_SkipBreak(const uint32_t* text, int32_t at)
{
    const uint32_t c = text[at];
    const uint32_t next = text[at + 1];
    if ((c == 13 && next == 10) || (c == 10 && next == 13)) return at + 2;
    return at + 1;
}

// One list reused by every measure, so measuring text allocates nothing once it has grown.
TextLineList& TextLines_Scratch()
{
    static TextLineList lines;
    return lines;
}

}  // namespace

uint32_t* TextLineList::Decode(const char* utf8, int32_t* length)
{
    m_lines.clear();
    const int32_t n = UTF8_Length(utf8);
    m_buffer.resize(static_cast<size_t>(n) + 1);
    const char* cursor = utf8;
    for (int32_t i = 0; i < n; ++i) m_buffer[static_cast<size_t>(i)] = UTF8_Next(&cursor);
    m_buffer[static_cast<size_t>(n)] = 0;
    *length = n;
    return m_buffer.data();
}

TextLine& TextLineList::Add(uint32_t* start)
{
    m_lines.push_back(TextLine{start, 0.0f, 0.0f, 0.0f, 0.0f, false, 0});
    return m_lines.back();
}

bool GR_Text_IsBreakSpace(uint32_t c)
{
    if (c == 0 || (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0x1680 || c == 0x180E) return true;
    if ((c >= 0x2000 && c <= 0x2006) || (c >= 0x2008 && c <= 0x200D)) return true;
    return c == 0x2028 || c == 0x2029 || c == 0x205F || c == 0x3000;
}

void GR_Text_SplitLines(const char* utf8, int32_t wrapWidth, TextLineList* lines)
{
    if (utf8 == nullptr) return;
    CFontQW* font = GR_Text_GetFontObject();
    int32_t n = 0;
    uint32_t* text = lines->Decode(utf8, &n);
    const bool wrap = wrapWidth >= 0 && wrapWidth != kTextNoWrap;
    int32_t start = 0;
    while (start < n) {
        if (!wrap) {
            int32_t end = start;
            while (end < n && !TextLines_IsBreak(text[end])) ++end;
            lines->Add(text + start);
            const int32_t next = end < n ? TextLines_SkipBreak(text, end) : n;
            text[end] = 0;
            start = next;
            continue;
        }

        // As many characters as fit: the scan may take one past the width, which is then given back.
        int32_t width = 0;
        int32_t i = start;
        while (i < n && !TextLines_IsBreak(text[i]) && width < wrapWidth) {
            width += font->GetCharWidth(static_cast<int32_t>(text[i]));
            ++i;
        }
        if (width <= wrapWidth && i < n && TextLines_IsBreak(text[i])) {
            lines->Add(text + start);
            const int32_t next = TextLines_SkipBreak(text, i);
            text[i] = 0;
            start = next;
            continue;
        }
        if (width > wrapWidth) --i;
        if (i <= start) {
            g_DebugConsole->Output("string \"%s\" with width %d - unable to fit\ncallstack - %s\n", utf8, wrapWidth,
                                   "");
            return;
        }
        int32_t end = i;
        if (end < n && !GR_Text_IsBreakSpace(text[end])) {
            int32_t space = end - 1;
            while (space > start && text[space] != 0x20) --space;
            if (space > start) {
                end = space;
            } else {
                // No space to break at: the word stays whole and the line runs on past the width.
                while (end < n && !GR_Text_IsBreakSpace(text[end])) ++end;
            }
        }
        int32_t trimmed = end;
        while (trimmed > start && GR_Text_IsBreakSpace(text[trimmed - 1])) --trimmed;
        lines->Add(text + start);
        int32_t next = end + 1;
        // A line ended by a break character takes its pair with it.
        if (end < n && TextLines_IsBreak(text[end])) next = TextLines_SkipBreak(text, end);
        text[trimmed] = 0;
        if (end < n) text[end] = 0;
        start = std::min(next, n);
    }
}

int32_t GR_Text_StringWidth(const char* text, int32_t wrapWidth)
{
    TextLineList& lines = TextLines_Scratch();
    lines.Clear();
    GR_Text_SplitLines(text, wrapWidth, &lines);
    CFontQW* font = GR_Text_GetFontObject();
    int32_t widest = 0;
    for (int32_t i = 0; i < lines.Count(); ++i) widest = std::max(widest, font->GetLineWidth(lines[i].text, 0.0f));
    return widest;
}

int32_t GR_Text_StringHeight(const char* text, int32_t separation, int32_t wrapWidth)
{
    TextLineList& lines = TextLines_Scratch();
    lines.Clear();
    GR_Text_SplitLines(text, wrapWidth, &lines);
    if (lines.Count() == 0) return 0;
    const int32_t lineHeight = GR_Text_GetFontObject()->GetLineHeight();
    if (separation < 0) separation = lineHeight;
    // In 32 bits: a font's line height or a game's separation may be any int.
    return Int32_WrapAdd(lineHeight, Int32_WrapMul(lines.Count() - 1, separation));
}

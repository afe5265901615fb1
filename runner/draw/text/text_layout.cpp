// Paragraph layout for text placed in a frame: words wrapped to the frame
// width, lines spaced, and the block aligned, optionally justified.
#include <algorithm>
#include <vector>

#include "runner/draw/font/font.h"
#include "runner/draw/text/text.h"

namespace {

// Turns a text into positioned lines in three steps. The decoded buffer is first cut into
// paragraphs in place; each paragraph then becomes one line, or several when wrapping, while a
// running y and the widest width are kept in the layout state; last, the finished lines are
// shifted or given word spacing to suit the alignment. Lines point into the list's buffer, so they
// hold only until that list decodes another text.
struct TextParagraph {
    uint32_t* start;
    int32_t length;
};

// Paragraphs end at CR or LF (a CR LF or LF CR pair is one end); each is
// terminated in place. What follows the last break counts only when not empty.
void TextLayout_Paragraphs(uint32_t* text, int32_t n, std::vector<TextParagraph>* paragraphs)
{
    paragraphs->clear();
    int32_t start = 0;
    for (int32_t i = 0; i < n; ++i) {
        const uint32_t c = text[i];
        if (c != 13 && c != 10) continue;
        paragraphs->push_back({text + start, i - start});
        text[i] = 0;
        // The other character of a pair is cleared and skipped, so CR LF CR LF is two ends, not
        // four. LF LF is no pair and leaves an empty paragraph between.
        if (i + 1 < n && text[i + 1] == (c == 13 ? 10u : 13u)) text[++i] = 0;
        start = i + 1;
    }
    if (start < n) paragraphs->push_back({text + start, n - start});
}

// What carries over from one paragraph to the next: y is the top of the next line, and widest
// feeds the alignment of unwrapped text.
struct TextLayoutState {
    CFontQW* font;
    TextLineList* lines;
    float lineHeight;
    float lineSpacing;
    float characterSpacing;
    float y = 0.0f;
    float widest = 0.0f;

    // Places the line at the current y, then moves y on. The reference holds until the next line
    // is added, which may move the list's storage.
    TextLine& AddLine(uint32_t* start, float width, int32_t words)
    {
        TextLine& line = lines->Add(start);
        line.y = y;
        line.width = width;
        line.wordCount = words;
        widest = std::max(widest, width);
        y += lineHeight + lineSpacing;
        return line;
    }

    // Words wrapped to the frame width. Runs of spaces between words shrink
    // to one, so the paragraph may end up shorter.
    void WrapParagraph(TextParagraph paragraph, float frameWidth, float spaceWidth, float paragraphSpacing)
    {
        uint32_t* end = paragraph.start + paragraph.length;
        uint32_t* cursor = paragraph.start;
        while (cursor < end && *cursor == 0x20) ++cursor;
        // A paragraph of nothing but spaces adds no line, yet takes the height of one and the
        // paragraph spacing.
        if (cursor == end) {
            y += lineHeight + lineSpacing + paragraphSpacing;
            return;
        }
        const int32_t firstLine = lines->Count();
        uint32_t* lineStart = cursor;
        uint32_t* lastWordEnd = cursor;
        float lineWidth = 0.0f;
        int32_t words = 0;
        while (cursor < end) {
            uint32_t* word = cursor;
            while (cursor < end && *cursor != 0x20) ++cursor;
            uint32_t* wordEnd = cursor;
            uint32_t* spaces = wordEnd;
            while (spaces < end && *spaces == 0x20) ++spaces;
            // For "a", three spaces and "b", removed is 2: the "b" moves to just after the first
            // space and end drops from 5 to 3. Copying towards the front is allowed for
            // overlapping ranges.
            if (spaces - wordEnd >= 2) {
                const int64_t removed = (spaces - wordEnd) - 1;
                std::copy(spaces, end, wordEnd + 1);
                end -= removed;
                *end = 0;
            }
            const float wordWidth = font->GetRunWidth(word, static_cast<int32_t>(wordEnd - word), characterSpacing);
            if (lineWidth + wordWidth > frameWidth) {
                // With a frame of 100, words of 40 and a space of 10, two words make 90. The third
                // would reach 130, so the space after the second becomes the line's end and the
                // third opens a new line.
                if (words > 0) {
                    *lastWordEnd = 0;
                    AddLine(lineStart, lineWidth, words);
                    lineStart = word;
                    lineWidth = wordWidth;
                    words = 1;
                } else {
                    // Wider than the frame on its own: a line of its own.
                    AddLine(word, wordWidth, 1);
                    // A word at the paragraph's end already has a 0 behind it. In that case
                    // lineStart passes end, and the closing step below adds nothing.
                    if (wordEnd < end) *wordEnd = 0;
                    lineStart = wordEnd + 1;
                    lineWidth = 0.0f;
                    words = 0;
                }
            } else {
                lineWidth += (words > 0 ? spaceWidth : 0.0f) + wordWidth;
                ++words;
            }
            lastWordEnd = wordEnd;
            cursor = wordEnd < end ? wordEnd + 1 : end;
        }
        if (lineStart < end) {
            // Measured again as one run, which takes in a single space left at the end of the
            // paragraph.
            const float width = font->GetRunWidth(lineStart, static_cast<int32_t>(end - lineStart), characterSpacing);
            AddLine(lineStart, width, words);
        }
        // Marks the paragraph's closing line, which justifying must not stretch.
        if (lines->Count() > firstLine) (*lines)[lines->Count() - 1].last = true;
        y += paragraphSpacing;
    }
};

}  // namespace

void GR_Text_Layout(const char* text, TextLineList* lines, const TextLayoutRequest& request, float* widest,
                    float* height)
{
    // Neither the list nor the two results are written for a null text, so the caller's values
    // stay.
    if (text == nullptr) return;
    CFontQW* font = GR_Text_GetFontObject();
    int32_t n = 0;
    uint32_t* buffer = lines->Decode(text, &n);
    static std::vector<TextParagraph> paragraphs;
    TextLayout_Paragraphs(buffer, n, &paragraphs);

    TextLayoutState state{font, lines, static_cast<float>(font->lineHeight), request.lineSpacing,
                          request.characterSpacing};
    const auto frameWidth = static_cast<float>(request.frameWidth);
    const float spaceWidth = static_cast<float>(font->GetCharWidth(32)) + request.characterSpacing;
    for (size_t p = 0; p < paragraphs.size(); ++p) {
        if (request.wrap) {
            state.WrapParagraph(paragraphs[p], frameWidth, spaceWidth, request.paragraphSpacing);
            continue;
        }
        TextLine& line =
            state.AddLine(paragraphs[p].start,
                          static_cast<float>(font->GetLineWidth(paragraphs[p].start, request.characterSpacing)), 0);
        // Added once, after the final paragraph, to match the one subtraction from the block
        // height below.
        if (p + 1 == paragraphs.size()) {
            line.last = true;
            state.y += request.paragraphSpacing;
        }
    }

    // Takes off the spacing that follows the final line. Two unwrapped lines of height 16 with a
    // spacing of 4 make 40 - 4 = 36.
    const float blockHeight = state.y - request.lineSpacing - request.paragraphSpacing;
    const int32_t vertical = request.alignment >> 8;
    if (request.wrap && (vertical == 1 || vertical == 2)) {
        const auto frameHeight = static_cast<float>(request.frameHeight);
        // A block of 36 in a frame of 100 moves down by 32 for middle and 64 for bottom; one
        // taller than the frame gets a negative offset and sticks out at the top.
        const float offset = vertical == 1 ? (frameHeight - blockHeight) * 0.5f : frameHeight - blockHeight;
        if (offset != 0.0f)
            for (int32_t i = 0; i < lines->Count(); ++i) (*lines)[i].y += offset;
    }
    const int32_t horizontal = request.alignment & 0xFF;
    // Unwrapped text has no frame to align in, so its widest line stands in for the frame width.
    const float reference = request.wrap ? frameWidth : state.widest;
    for (int32_t i = 0; i < lines->Count(); ++i) {
        TextLine& line = (*lines)[i];
        if (horizontal == 1) line.x = (reference - line.width) * 0.5f;
        if (horizontal == 2) line.x = reference - line.width;
        // The spare width is shared among the gaps: 200 - 170 over 4 words gives 10 for each of 3
        // gaps. Asking for more than one word avoids a division by zero and leaves out unwrapped
        // lines, whose word count is 0.
        if (horizontal == 3 && !line.last && line.wordCount > 1)
            line.wordSpacing = (reference - line.width) / static_cast<float>(line.wordCount - 1);
    }
    if (widest != nullptr) *widest = state.widest;
    if (height != nullptr) *height = blockHeight;
}

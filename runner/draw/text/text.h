// Text: breaking a string into lines, measuring it, laying out paragraphs,
// and drawing the lines with the current font. Text arrives as UTF-8 and is
// decoded into 32-bit code points, one per character; a line ends where a
// character of the buffer was overwritten with 0. Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class CFontQW;
struct FontEffectParams;

struct TextLine {
    uint32_t* text;     // into the list's buffer, zero-terminated
    float x;            // laid-out lines: offset of the line in the block
    float y;            // laid-out lines: top of the line in the block
    float wordSpacing;  // laid-out lines: extra advance after each space
    float width;        // laid-out lines: measured width
    bool last;          // laid-out lines: the line ends its paragraph
    int32_t wordCount;
};

// The lines of one text. Filling a list reuses its storage, so a list that
// lives on draws text without allocating once it has grown.
class TextLineList {
public:
    int32_t Count() const { return static_cast<int32_t>(m_lines.size()); }
    TextLine& operator[](int32_t i) { return m_lines[static_cast<size_t>(i)]; }
    const TextLine& operator[](int32_t i) const { return m_lines[static_cast<size_t>(i)]; }
    // Drops the lines and decodes the text: n code points and a 0 after them.
    uint32_t* Decode(const char* utf8, int32_t* length);
    TextLine& Add(uint32_t* start);
    void Clear() { m_lines.clear(); }

private:
    std::vector<TextLine> m_lines;
    std::vector<uint32_t> m_buffer;
};

// The font object every text operation uses: the current font, or the
// built-in font when the current font does not exist.
CFontQW* GR_Text_GetFontObject();
// At shut-down: the built-in font is deleted and the text state reset.
void GR_Text_Shutdown();
// A negative width, and 10000000, mean no wrapping. A null text leaves the list as it was.
void GR_Text_SplitLines(const char* text, int32_t wrapWidth, TextLineList* lines);
// The characters at which a wrapped line may end.
bool GR_Text_IsBreakSpace(uint32_t character);
// The widest line.
int32_t GR_Text_StringWidth(const char* text, int32_t wrapWidth);
// A negative separation is the line height.
int32_t GR_Text_StringHeight(const char* text, int32_t separation, int32_t wrapWidth);

// Alignment: the low byte horizontal (0 left, 1 centre, 2 right, 3 justify),
// the value shifted right by 8 vertical (0 top, 1 middle, 2 bottom).
struct TextLayoutRequest {
    int32_t frameWidth = 0;
    int32_t frameHeight = 0;
    int32_t alignment = 0;
    bool wrap = false;
    float characterSpacing = 0.0f;
    float lineSpacing = 0.0f;
    float paragraphSpacing = 0.0f;
};
// Positioned lines of paragraphs; the caller has taken the font object
// first. The widest line and the block's height go where asked.
void GR_Text_Layout(const char* text, TextLineList* lines, const TextLayoutRequest& request, float* widest,
                    float* height);

// Separation and wrap width: negative for the line height and no wrapping.
void GR_Text_Draw(float x, float y, const char* text, int32_t separation, int32_t wrapWidth);
void GR_Text_DrawColour(float x, float y, const char* text, int32_t separation, int32_t wrapWidth, uint32_t c1,
                        uint32_t c2, uint32_t c3, uint32_t c4, float alpha);
void GR_Text_DrawTransformed(float x, float y, const char* text, int32_t separation, int32_t wrapWidth, float xscale,
                             float yscale, float angle);
void GR_Text_DrawTransformedColour(float x, float y, const char* text, int32_t separation, int32_t wrapWidth,
                                   float xscale, float yscale, float angle, uint32_t c1, uint32_t c2, uint32_t c3,
                                   uint32_t c4, float alpha);
// Lines made by GR_Text_Layout; null parameters are the font's own effects.
void GR_Text_DrawLaidOut(float x, float y, const TextLineList* lines, float characterSpacing,
                         const FontEffectParams* params);

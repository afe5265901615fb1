// Drawing text: the lines of a string placed by the alignments of the text
// state and drawn by the current font, twice when an SDF font throws a shadow.
#include <cmath>
#include <utility>

#include "runner/core/value/integer_arithmetic.h"
#include "runner/draw/font/font.h"
#include "runner/draw/font/font_sdf.h"
#include "runner/draw/text/text.h"
#include "runner/draw/text/text_state.h"
#include "runner/gfx/draw_state.h"
#include "runner/gfx/record/draw_record.h"
#include "runner/gfx/texture/texture_page_entry.h"

namespace {

// The lines of the text being drawn; kept, so drawing reuses their storage.
TextLineList& TextDraw_Lines()
{
    // Both placement functions below clear and refill this one list, so a draw callback must not
    // start another text draw while its lines are being walked.
    static TextLineList lines;
    return lines;
}

// Runs draw(pass) for the shadow pass (0) when there is one, then the text
// pass (1), each inside the SDF shader set-up of an SDF font.
template <typename Draw>
void TextDraw_Passes(CFontQW* font, const FontEffectParams* params, Draw draw)
{
    // Without a shadow the loop starts at 1 and draw runs once. The shadow goes first so that the
    // text lands on top of it.
    const int32_t firstPass = Font_UsesSDFEffects(font, params) ? 0 : 1;
    for (int32_t pass = firstPass; pass <= 1; ++pass) {
        // Set up anew for each pass, because the shadow and the text need different shader
        // settings.
        if (font->IsSDF()) Font_BeginSDFDraw(font, pass == 0, params);
        draw(pass);
        if (font->IsSDF()) Font_EndSDFDraw();
    }
}

// The horizontal offset of a line for the current alignment.
int32_t TextDraw_AlignOffset(CFontQW* font, const uint32_t* line)
{
    switch (GR_Text_GetHalign()) {
    case 1: return -(font->GetLineWidth(line, 0.0f) / 2);
    // The wrapping subtraction keeps the negation defined even for the lowest int.
    case 2: return Int32_WrapSub(0, font->GetLineWidth(line, 0.0f));
    default: return 0;
    }
}

// Split the text and draw each non-empty line at its upright place.
template <typename DrawLine>
void TextDraw_Upright(float x, float y, const char* text, int32_t separation, int32_t wrapWidth,
                      bool blockHeightByLines, DrawLine drawLine)
{
    CFontQW* font = GR_Text_GetFontObject();
    TextLineList& lines = TextDraw_Lines();
    // Needed because splitting a null text leaves the list as it was; without it a null text would
    // draw the previous one again.
    lines.Clear();
    GR_Text_SplitLines(text, wrapWidth, &lines);
    const int32_t n = lines.Count();
    if (n == 0) return;
    const int32_t h = font->GetLineHeight();
    // Zero is a separation of its own and puts the lines on top of each other; a negative value
    // selects the line height.
    const int32_t sep = separation < 0 ? h : separation;
    // The plain form lifts the block by the line height and the separations
    // between lines; the colour form by one separation per line. All in 32
    // bits: a font's line height or a game's separation may be any int.
    const int32_t valign = GR_Text_GetValign();
    // Three lines with a height of 16 and a separation of 20 give 40 here. The plain form then
    // lifts by 8 + 20 = 28 for middle and 56 for bottom, the colour form by 30 and 60.
    const int32_t between = Int32_WrapMul(n - 1, sep);
    if (blockHeightByLines) {
        if (valign == 1) y -= static_cast<float>(Int32_WrapMul(n, sep) / 2);
        if (valign == 2) y -= static_cast<float>(Int32_WrapMul(n, sep));
    } else {
        // The two halves are cut to ints one by one: a height of 15 with 15 between the lines
        // lifts by 7 + 7 = 14.
        if (valign == 1) y -= static_cast<float>(h / 2) + static_cast<float>(between / 2);
        if (valign == 2) y -= static_cast<float>(Int32_WrapAdd(h, between));
    }
    TextDraw_Passes(font, nullptr, [&](int32_t pass) {
        // With null params the shadow's offset comes from the font's own effects, the same source
        // the passes use.
        const float ox = pass == 0 ? font->effects.dropShadowOffsetX : 0.0f;
        const float oy = pass == 0 ? font->effects.dropShadowOffsetY : 0.0f;
        for (int32_t i = 0; i < n; ++i) {
            const uint32_t* line = lines[i].text;
            // An empty line draws nothing but keeps its place, since the height below comes from
            // the index and not from a count of lines drawn.
            if (line[0] == 0) continue;
            drawLine(font, x + ox + static_cast<float>(TextDraw_AlignOffset(font, line)),
                     y + oy + static_cast<float>(Int32_WrapMul(i, sep)), line);
        }
    });
}

// Like the upright form, but for text that is scaled and turned about (x, y). It works with two
// directions: along a line, (c, -s), and down the block, (s, c), with y growing downwards. At 90
// degrees s is 1 and c is 0, so a line runs up the screen and the next one starts to its right.
template <typename DrawLine>
void TextDraw_Turned(float x, float y, const char* text, int32_t separation, int32_t wrapWidth, float xscale,
                     float yscale, float angle, DrawLine drawLine)
{
    CFontQW* font = GR_Text_GetFontObject();
    TextLineList& lines = TextDraw_Lines();
    lines.Clear();
    GR_Text_SplitLines(text, wrapWidth, &lines);
    const int32_t n = lines.Count();
    if (n == 0) return;
    const int32_t h = font->GetLineHeight();
    const auto sep = static_cast<float>(separation < 0 ? h : separation);
    // sin and cos take radians.
    const float a = angle * 3.1415927f / 180.0f;
    const float s = std::sin(a);
    const float c = std::cos(a);
    // One line down the turned block.
    const float stepX = s * yscale * sep;
    const float stepY = c * yscale * sep;
    const int32_t valign = GR_Text_GetValign();
    // The lift is counted in lines, then taken back along the turned block. Three lines with a
    // separation of 20 at scale 1 lift by 1.5 steps, or 30, for middle: the same as the upright
    // colour form, whichever colour form is used here.
    const float lift = valign == 1 ? static_cast<float>(n) * 0.5f : valign == 2 ? static_cast<float>(n) : 0.0f;
    x -= lift * stepX;
    y -= lift * stepY;
    // The font's own scale goes into the glyphs and the shadow offset; line steps and alignment
    // below use the caller's scale alone.
    const float sx = xscale * font->xScale;
    const float sy = yscale * font->yScale;
    const int32_t halign = GR_Text_GetHalign();
    TextDraw_Passes(font, nullptr, [&](int32_t pass) {
        float originX = x;
        float originY = y;
        if (pass == 0) {
            const float ox = font->effects.dropShadowOffsetX;
            const float oy = font->effects.dropShadowOffsetY;
            // The shadow offset is scaled and turned with the text. At 90 degrees and scale 1 an
            // offset of (2, 3) becomes (3, -2).
            originX += sx * ox * c + sy * oy * s;
            originY += -sx * ox * s + sy * oy * c;
        }
        for (int32_t i = 0; i < n; ++i) {
            const uint32_t* line = lines[i].text;
            if (line[0] == 0) continue;
            const auto w = static_cast<float>(font->GetLineWidth(line, 0.0f));
            // A distance along the line, not along x: it is split into x and y by the angle when
            // the line is drawn. A width of 80 at scale 2 gives -80 for centre and -160 for right.
            const float d = halign == 1 ? -w * xscale * 0.5f : halign == 2 ? -w * xscale : 0.0f;
            // Multiplied out from the index, so empty lines that are skipped still take up their
            // step.
            const float startX = originX + static_cast<float>(i) * stepX;
            const float startY = originY + static_cast<float>(i) * stepY;
            drawLine(font, startX + d * c, startY - d * s, line, sx, sy);
        }
    });
}

}  // namespace

namespace {

// The text as one record of the recording form, with the font, alignment
// and the page its glyphs come from.
void TextDraw_Record(float x, float y, const char* text, float xscale, float yscale, float angle, uint32_t colour,
                     float alpha)
{
    DrawRecord record;
    record.kind = DRAW_RECORD_TEXT;
    record.p[0] = x;
    record.p[1] = y;
    record.p[2] = xscale;
    record.p[3] = yscale;
    record.p[4] = angle;
    // The corners share one colour, cut to its low 24 bits; alpha travels in its own field. The
    // forms with four colours pass their first one.
    for (uint32_t& corner : record.colour) corner = colour & 0xFFFFFFu;
    record.alpha = alpha;
    // The record's text is never set from a null pointer; a null text is recorded as an empty one.
    record.text = text != nullptr ? text : "";
    record.font = GR_Text_GetFont();
    record.halign = GR_Text_GetHalign();
    record.valign = GR_Text_GetValign();
    const CFontQW* font = GR_Text_GetFontObject();
    // The texture comes from the font's page entry when it has one, and otherwise from the font
    // itself.
    if (font != nullptr)
        record.texture =
            font->pageEntry != nullptr ? font->pageEntry->texture : static_cast<int32_t>(font->GetTexture());
    DrawRecord_Add(std::move(record));
}

}  // namespace

void GR_Text_Draw(float x, float y, const char* text, int32_t separation, int32_t wrapWidth)
{
    // Colour and alpha are read once, up front, so the record and both passes use the same values.
    const auto colour = static_cast<uint32_t>(GR_Draw_GetColour());
    const float alpha = GR_Draw_GetAlpha();
    // Recording is an addition: the text is still drawn below. The plain form is recorded with
    // scale 1 and angle 0.
    if (g_DrawRecordOn) TextDraw_Record(x, y, text, 1.0f, 1.0f, 0.0f, colour, alpha);
    TextDraw_Upright(
        x, y, text, separation, wrapWidth, false,
        [&](CFontQW* font, float lx, float ly, const uint32_t* line) { font->DrawLine(lx, ly, line, colour, alpha); });
}

void GR_Text_DrawColour(float x, float y, const char* text, int32_t separation, int32_t wrapWidth, uint32_t c1,
                        uint32_t c2, uint32_t c3, uint32_t c4, float alpha)
{
    if (g_DrawRecordOn) TextDraw_Record(x, y, text, 1.0f, 1.0f, 0.0f, c1, alpha);
    // The true selects the block height of one separation per line, so middle and bottom text can
    // sit at another height than with the plain form.
    TextDraw_Upright(x, y, text, separation, wrapWidth, true,
                     [&](CFontQW* font, float lx, float ly, const uint32_t* line) {
                         font->DrawLineColour(lx, ly, line, c1, c2, c3, c4, alpha);
                     });
}

void GR_Text_DrawTransformed(float x, float y, const char* text, int32_t separation, int32_t wrapWidth, float xscale,
                             float yscale, float angle)
{
    const auto colour = static_cast<uint32_t>(GR_Draw_GetColour());
    const float alpha = GR_Draw_GetAlpha();
    if (g_DrawRecordOn) TextDraw_Record(x, y, text, xscale, yscale, angle, colour, alpha);
    TextDraw_Turned(x, y, text, separation, wrapWidth, xscale, yscale, angle,
                    [&](CFontQW* font, float lx, float ly, const uint32_t* line, float sx, float sy) {
                        // sx and sy already hold the font's scale, so they are passed on in place
                        // of xscale and yscale.
                        font->DrawLineTransformed(lx, ly, line, sx, sy, angle, colour, alpha);
                    });
}

void GR_Text_DrawTransformedColour(float x, float y, const char* text, int32_t separation, int32_t wrapWidth,
                                   float xscale, float yscale, float angle, uint32_t c1, uint32_t c2, uint32_t c3,
                                   uint32_t c4, float alpha)
{
    if (g_DrawRecordOn) TextDraw_Record(x, y, text, xscale, yscale, angle, c1, alpha);
    TextDraw_Turned(x, y, text, separation, wrapWidth, xscale, yscale, angle,
                    [&](CFontQW* font, float lx, float ly, const uint32_t* line, float sx, float sy) {
                        font->DrawLineTransformedColour(lx, ly, line, sx, sy, angle, c1, c2, c3, c4, alpha);
                    });
}

void GR_Text_DrawLaidOut(float x, float y, const TextLineList* lines, float characterSpacing,
                         const FontEffectParams* params)
{
    if (lines == nullptr) return;
    CFontQW* font = GR_Text_GetFontObject();
    // A reference to the effects that apply, used for the shadow's offset. The passes get params
    // itself, null or not, and settle the same choice on their own.
    const FontEffectParams& effects = params != nullptr ? *params : font->effects;
    const auto colour = static_cast<uint32_t>(GR_Draw_GetColour());
    const float alpha = GR_Draw_GetAlpha();
    TextDraw_Passes(font, params, [&](int32_t pass) {
        const float ox = pass == 0 ? effects.dropShadowOffsetX : 0.0f;
        const float oy = pass == 0 ? effects.dropShadowOffsetY : 0.0f;
        for (int32_t i = 0; i < lines->Count(); ++i) {
            const TextLine& line = (*lines)[i];
            if (line.text[0] == 0) continue;
            // The layout has already aligned the lines, so the alignment of the text state is not
            // applied here; x and y are the block's top left corner.
            font->DrawLineAt(x + line.x + ox, y + line.y + oy, line.text, colour, alpha, characterSpacing,
                             line.wordSpacing);
        }
    });
}

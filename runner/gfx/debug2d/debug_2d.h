// Debug drawing straight into the frame in window pixels, outside the
// overlay's user interface: a 2-D mode whose (0, 0) is the window's top-left
// pixel with y growing downwards, a small bitmap font built into the runner
// (image 15 of the resource pack, 256 x 128), outlined text, text measurement
// and filled rectangles. The input layer's virtual keys, the audio sync-group
// display and the texture-group display draw with it. Colours are
// 0xAABBGGRR. Main thread only; the mode does not nest.
#pragma once

#include <cstdint>

struct Texture;

// A glyph of the debug font: its place in the image; the width is also the advance.
struct DebugGlyph {
    uint8_t x, y, width, height;
};
// Codes 32 to 136; null for any other.
const DebugGlyph* DebugFont_Glyph(int32_t code);
// The height of "@" plus 2.
constexpr int32_t DEBUG_TEXT_LINE_HEIGHT = 15;

// Loads the font image once (at the overlay's start-up); drawing before it
// draws with the white texture.
void DebugOverlay_LoadFontTexture();
Texture* DebugOverlay_FontTexture();
// Frees the font's texture (at the overlay's end, before the graphics layer
// goes), so that a later start loads it afresh.
void DebugOverlay_ReleaseFontTexture();

void DebugOverlay_Begin2D();
void DebugOverlay_End2D();
// What Begin2D and the overlay's renderer share: the render-state stack
// pushed, the four states and the two matrices kept, then pixel space over a
// W x H window; and back.
void DebugOverlay_SaveState();
void DebugOverlay_SetupPixelState(int32_t width, int32_t height);
void DebugOverlay_RestoreState();

// Draws up to maxChars characters (negative: all); a tab moves to the next
// multiple of 64. Returns the width drawn, from the truncated x.
int32_t DebugOverlay_DrawText(float x, float y, float xScale, float yScale, uint32_t colour, const char* text,
                              int32_t maxChars);
// Four copies in the outline colour one pixel off diagonally, then the text:
// the text's width plus 2; 0 for a null format. Text past 2047 bytes is cut.
int32_t DebugOverlay_DrawOutlinedText(float x, float y, uint32_t outline, uint32_t colour, const char* format, ...)
    __attribute__((format(printf, 5, 6)));
// The glyph widths summed, no scale, no tab rule.
uint32_t DebugOverlay_TextWidth(const char* text, int32_t maxChars);
void DebugOverlay_DrawFilledRect(float x, float y, float width, float height, uint32_t colour);

// The displays drawn at each frame's end while their overlay bits are set
// (the audio sync groups 0x20, the texture groups 0x80); their subsystems set them.
struct Debug2DDisplays {
    void (*syncGroups)() = nullptr;
    void (*textureGroups)() = nullptr;
};
extern constinit Debug2DDisplays g_Debug2DDisplays;

// Where the text's vertices come from: the batcher, or a test's own.
struct Debug2DVertexSource {
    void* (*alloc)(int32_t kind, Texture* texture, int32_t format, int32_t count);
    void (*unalloc)(int32_t count);
};
// Null puts the batcher back.
void Debug2D_SetVertexSource(const Debug2DVertexSource* source);

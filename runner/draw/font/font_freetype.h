// The FreeType side of fonts: the library, the SDF spread set on its
// bitmap-to-SDF renderer, and where run-time font files are found.
#pragma once

#include <cstdint>

class CFontQW;
struct FT_LibraryRec_;

// Sets the library up once (later calls return it); null when FreeType failed.
FT_LibraryRec_* Font_FreeTypeLibrary();
void Font_FreeTypeShutdown();
// The spread last set on FreeType's SDF renderer (8 until FreeType reports its own).
int32_t Font_CurrentSDFSpread();
// Sets it; false (after a debug-console line naming the font) when FreeType refuses.
bool Font_SetFreeTypeSpread(int32_t spread, const char* fontName);

// Whether fonts added from now on render with anti-aliasing (on at start).
bool Font_GetAddAntialias();
void Font_SetAddAntialias(bool on);

// The largest glyph cache side.
constexpr int32_t kFontCacheSize = 1024;

// The font's face and the glyph records it owns.
void Font_ReleaseFace(CFontQW* font);

// The system font folders: readable as the plain name or with ".ttf" added.
bool Font_SystemFontExists(const char* name);
uint8_t* Font_LoadSystemFontFile(const char* name, int32_t* size);

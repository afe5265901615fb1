// Run-time fonts: the FreeType library, finding a font file, and turning a
// face into glyph records with metrics and kerning. Images come later, one
// glyph at a time, through the glyph cache.
#include "runner/draw/font/font_freetype.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_MODULE_H

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "runner/core/console.h"
#include "runner/core/error/error.h"
#include "runner/core/memory/memory_manager.h"
#include "runner/core/value/conversions.h"
#include "runner/draw/font/font.h"
#include "runner/draw/font/font_textures.h"
#include "runner/gfx/texture/texture.h"
#include "runner/storage/load_save.h"

namespace {

// The library handle is shared by all run-time fonts and opened on first demand.
// CFontQW::LoadFreeType drives the rest: it reads the font's bytes from the save area, the bundle
// or the system folders, opens a face on them, builds a sorted array of glyph records, and creates
// an empty cache texture sized to the font. A step that fails logs or shows a message, clears
// valid and returns, leaving what was already stored in the font for Clear to release. The face
// keeps reading from the file bytes, so the two must live equally long.
FT_Library s_freeTypeLibrary = nullptr;
// Kept apart from the handle so that a failed start is remembered and not repeated on each call.
bool s_freeTypeTried = false;
// Each font copies this when it is constructed, so a later change reaches only fonts made after
// it.
int32_t s_sdfSpread = 8;
bool s_addAntialias = true;

// 26.6 fixed point rounded up to whole pixels.
int32_t FreeTypeCeil(FT_Pos value) { return static_cast<int32_t>((value + 63) >> 6); }

// Order matters, since the first match wins: shared folders come before those of the user.
std::vector<std::string> FreeTypeSystemFontRoots()
{
    std::vector<std::string> roots = {"/usr/share/fonts", "/usr/local/share/fonts"};
    // An empty HOME would turn the user folders into paths at the file system root.
    if (const char* home = std::getenv("HOME"); home != nullptr && home[0] != '\0') {
        roots.push_back(std::string(home) + "/.local/share/fonts");
        roots.push_back(std::string(home) + "/.fonts");
    }
    return roots;
}

bool FreeTypeReadable(const std::string& path)
{
    // With an error_code, a missing or unreadable path gives false instead of an exception.
    std::error_code error;
    return std::filesystem::is_regular_file(path, error);
}

// The first file of the system font folders with exactly that name (or path below a folder).
std::string FreeTypeFindSystemFile(const std::string& name)
{
    // Two dots anywhere reject the name, which stops a relative path from climbing out of the font
    // folders; a file called "a..b.ttf" is refused as well.
    if (name.empty() || name.find("..") != std::string::npos) return {};
    for (const std::string& root : FreeTypeSystemFontRoots()) {
        if (FreeTypeReadable(root + "/" + name)) return root + "/" + name;
        // A name with a slash can never equal a bare file name, so walking the tree would be
        // wasted.
        if (name.find('/') != std::string::npos) continue;
        std::error_code error;
        // A folder that doesn't exist sets error here, the loop is skipped and the next root gets
        // its turn.
        std::filesystem::recursive_directory_iterator walk(root, error), end;
        for (; !error && walk != end; walk.increment(error))
            if (walk->path().filename() == name && walk->is_regular_file(error)) return walk->path().string();
    }
    return {};
}

// The name as given is tried in all the folders before ".ttf" is added, so "Sans" finds a file
// "Sans" first and "Sans.ttf" second.
std::string FreeTypeSystemFontPath(const char* name)
{
    std::string path = FreeTypeFindSystemFile(name);
    if (path.empty()) path = FreeTypeFindSystemFile(std::string(name) + ".ttf");
    return path;
}

}  // namespace

FT_LibraryRec_* Font_FreeTypeLibrary()
{
    if (s_freeTypeTried) return s_freeTypeLibrary;
    s_freeTypeTried = true;
    if (const FT_Error error = FT_Init_FreeType(&s_freeTypeLibrary); error != 0) {
        g_DebugConsole->Output("Error while initialising FreeType %d\n", error);
        s_freeTypeLibrary = nullptr;
        return nullptr;
    }
    FT_Int spread = 0;
    // A failed query is only logged: the library stays usable and the spread remains 8.
    if (const FT_Error error = FT_Property_Get(s_freeTypeLibrary, "bsdf", "spread", &spread); error != 0)
        g_DebugConsole->Output("Couldn't get SDF spread value from FreeType %d\n", error);
    else
        s_sdfSpread = spread;
    return s_freeTypeLibrary;
}

// FT_Done_FreeType also destroys the faces still open in the library, so fonts must release theirs
// before this runs.
void Font_FreeTypeShutdown()
{
    if (s_freeTypeLibrary != nullptr) FT_Done_FreeType(s_freeTypeLibrary);
    s_freeTypeLibrary = nullptr;
    // Lets the next request set the library up again, even after an earlier failure.
    s_freeTypeTried = false;
    // A library set up later starts from FreeType's own spread.
    s_sdfSpread = 8;
}

int32_t Font_CurrentSDFSpread() { return s_sdfSpread; }

bool Font_SetFreeTypeSpread(int32_t spread, const char* fontName)
{
    // Must come before the spread is recorded, because a first-time setup overwrites s_sdfSpread
    // with FreeType's own value.
    FT_Library library = Font_FreeTypeLibrary();
    FT_Int value = spread;
    if (library == nullptr || FT_Property_Set(library, "bsdf", "spread", &value) != 0) {
        g_DebugConsole->Output("Could not set spread value of %d for SDF rendering of font %s\n", spread,
                               fontName != nullptr ? fontName : "unknown");
        return false;
    }
    s_sdfSpread = spread;
    return true;
}

bool Font_GetAddAntialias() { return s_addAntialias; }
void Font_SetAddAntialias(bool on) { s_addAntialias = on; }

bool Font_SystemFontExists(const char* name) { return !FreeTypeSystemFontPath(name).empty(); }

// Repeats the folder search rather than reusing the result of Font_SystemFontExists. A file not
// found gives null and a size of 0.
uint8_t* Font_LoadSystemFontFile(const char* name, int32_t* size)
{
    *size = 0;
    const std::string path = FreeTypeSystemFontPath(name);
    return path.empty() ? nullptr : LoadSave_LoadFileToMemory(path.c_str(), size);
}

// Has to run before the font's file bytes are freed, as Clear does, because a memory face doesn't
// copy them.
void Font_ReleaseFace(CFontQW* font)
{
    if (font->glyphCache.face != nullptr) FT_Done_Face(font->glyphCache.face);
    font->glyphCache.face = nullptr;
}

void CFontQW::LoadFreeType()
{
    // The save area is asked first, so a saved file replaces a bundled or system font of the same
    // name.
    if (LoadSave_SaveFileExists(name)) {
        fileData = LoadSave_LoadSaveFile(name, &fileSize);
    } else if (LoadSave_BundleFileExists(name)) {
        fileData = LoadSave_LoadBundleFile(name, &fileSize);
    } else if (Font_SystemFontExists(name)) {
        fileData = Font_LoadSystemFontFile(name, &fileSize);
    }
    // Also catches a file that was found but could not be read.
    if (fileData == nullptr) {
        g_DebugConsole->Output("FreeType :: unable to find font file %s\n", name);
        valid = false;
        return;
    }
    FT_Library library = Font_FreeTypeLibrary();
    FT_Face face = nullptr;
    FT_Error error = library != nullptr ? FT_New_Memory_Face(library, fileData, fileSize, 0, &face) : 1;
    if (error != 0) {
        g_DebugConsole->Output("FreeType :: error = %08x(%d) :: Unable to open font file %s\n", error, error, name);
        valid = false;
        return;
    }
    // Stored at once, so that the error returns below leave the face where Font_ReleaseFace can
    // find it.
    glyphCache.face = face;
    // The size is in points as 26.6 fixed point: 12 points pass as 768 and, at 96 dpi, give 16
    // pixels to the em.
    if ((error = FT_Set_Char_Size(face, 0, static_cast<FT_F26Dot6>(Real_TruncateToInt64(size * 64.0f)), 96, 96)) != 0) {
        g_DebugConsole->Output("FreeType :: error = %08x(%d) :: Unable to set font pixel size\n", error, error);
        valid = false;
        return;
    }
    if ((error = FT_Select_Charmap(face, FT_ENCODING_UNICODE)) != 0) {
        g_DebugConsole->Output("FreeType :: error = %08x(%d) :: Unable to select unicode font character map\n", error,
                               error);
        valid = false;
        return;
    }

    // The map's characters below 0x10000 with their glyph indexes, ascending.
    std::vector<std::pair<uint32_t, FT_UInt>> characters;
    FT_UInt glyphIndex = 0;
    for (FT_ULong c = FT_Get_First_Char(face, &glyphIndex); glyphIndex != 0; c = FT_Get_Next_Char(face, c, &glyphIndex))
        if (c < 0x10000) characters.emplace_back(static_cast<uint32_t>(c), glyphIndex);
    // Only characters from first to last take part in kerning, which bounds the pair loop below.
    // Glyph records are made for all the characters, whatever the range.
    std::vector<std::pair<uint32_t, FT_UInt>> kerningSources;
    for (const auto& entry : characters)
        if (static_cast<int32_t>(entry.first) >= first && static_cast<int32_t>(entry.first) <= last)
            kerningSources.push_back(entry);

    // One more than the map holds, for the space record placed in slot 0.
    glyphCount = static_cast<int32_t>(characters.size()) + 1;
    glyphs = new FontGlyph*[static_cast<size_t>(glyphCount)]();
    ownsEachGlyph = true;
    const FT_Pos ascent = face->size->metrics.ascender;

    // Allocated as bytes because FreeGlyphs deletes records as bytes. Its width and height stay 0,
    // so FindGlyph never asks the cache for an image.
    auto* space = reinterpret_cast<FontGlyph*>(new uint8_t[sizeof(FontGlyph)]());
    space->character = 32;
    if (FT_Load_Glyph(face, FT_Get_Char_Index(face, 32), FT_LOAD_DEFAULT) == 0)
        space->shift = static_cast<int16_t>(FreeTypeCeil(face->glyph->advance.x));
    glyphs[0] = space;

    const bool hasKerning = FT_HAS_KERNING(face);
    std::vector<FontKerningPair> pairs;
    pairs.reserve(128);
    for (size_t i = 0; i < characters.size(); ++i) {
        const auto [character, index] = characters[i];
        // Stays zero when the glyph fails to load, giving a record of no width that is never
        // rendered.
        FT_Glyph_Metrics metrics{};
        if (FT_Load_Glyph(face, index, FT_LOAD_DEFAULT) == 0) metrics = face->glyph->metrics;
        pairs.clear();
        if (hasKerning && static_cast<int32_t>(character) >= first && static_cast<int32_t>(character) <= last) {
            for (const auto& [other, otherIndex] : kerningSources) {
                FT_Vector kerning{};
                // Pairs are stored with the right-hand glyph and keyed by the left-hand one.
                // Rounding goes up for negative values too: -96, or -1.5 pixels, becomes -1.
                if (FT_Get_Kerning(face, otherIndex, index, FT_KERNING_DEFAULT, &kerning) == 0 && kerning.x != 0)
                    pairs.push_back({static_cast<int16_t>(other), static_cast<int16_t>(FreeTypeCeil(kerning.x))});
            }
        }
        // The pairs share the record's allocation, so one delete frees both.
        const size_t bytes = sizeof(FontGlyph) + pairs.size() * sizeof(FontKerningPair);
        auto* glyph = reinterpret_cast<FontGlyph*>(new uint8_t[bytes]());
        glyph->character = static_cast<uint16_t>(character);
        glyph->MarkUncached();
        glyph->w = static_cast<int16_t>(FreeTypeCeil(metrics.width));
        // Height runs from the top of the line to the bottom of the glyph. With ascent 960,
        // bearing 704 and height 896, (960 + 63 + 896 - 704) >> 6 gives 18: 4 pixels of gap and 14
        // of glyph.
        glyph->h = static_cast<int16_t>((ascent + 63 + metrics.height - metrics.horiBearingY) >> 6);
        glyph->shift = static_cast<int16_t>(FreeTypeCeil(metrics.horiAdvance));
        glyph->offset = static_cast<int16_t>(FreeTypeCeil(metrics.horiBearingX));
        glyph->kerningCount = static_cast<int16_t>(pairs.size());
        if (!pairs.empty()) std::memcpy(glyph->Pairs(), pairs.data(), pairs.size() * sizeof(FontKerningPair));
        glyphs[i + 1] = glyph;
    }
    // FindGlyph searches by halves and needs ascending characters; the space in slot 0 may be out
    // of place.
    std::stable_sort(glyphs, glyphs + glyphCount,
                     [](const FontGlyph* a, const FontGlyph* b) { return a->character < b->character; });

    lineHeight = FreeTypeCeil(face->size->metrics.height);
    // The cache holds no more than about four times the font's characters.
    int32_t side = kFontCacheSize;
    // The 4 is a margin of 2 on either side. Height 20 and advance 16 give 480 pixels a cell; with
    // 100 characters the limit is 404 cells, so the side falls from 1024 (2184 cells) through 512
    // (546) to 256 (136).
    const int64_t cellArea = static_cast<int64_t>(FreeTypeCeil(face->size->metrics.height) + 4) *
                             (FreeTypeCeil(face->size->metrics.max_advance) + 4);
    const int64_t limit = 4 * (1 + static_cast<int64_t>(characters.size()));
    while (cellArea > 0 && side > 1 && static_cast<int64_t>(side) * side / cellArea > limit) side /= 2;

    glyphCache.spread = sdfSpread;
    glyphCache.marginX = glyphCache.marginY = 2;
    glyphCache.cacheTexture = FontTexture_CreateBlank(side, side);
    glyphCache.image = FontTexture_Get(glyphCache.cacheTexture);
    // Below any real size, so the first rendered glyph always sets the cell size and builds the
    // cells.
    glyphCache.cellWidth = glyphCache.cellHeight = -1;
    if (glyphCache.image == nullptr || glyphCache.image->pixels == nullptr) {
        FontTexture_Release(glyphCache.cacheTexture);
        glyphCache.cacheTexture = -1;
        glyphCache.image = nullptr;
        Error_Show("Couldn't initialise glyph cache due to missing texture");
        valid = false;
        return;
    }
    glyphCache.cacheWidth = static_cast<int32_t>(glyphCache.image->width);
    glyphCache.cacheHeight = static_cast<int32_t>(glyphCache.image->height);
    // Runs parallel to glyphs by index, so the glyph array must keep its order from here on.
    cellOfGlyph = new FontCacheCell*[static_cast<size_t>(glyphCount)]();
    // The same handle as the cache's, released once through texture.
    texture = glyphCache.cacheTexture;
}

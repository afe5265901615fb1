// The font table and the FONT chunk container.
#include "runner/draw/font/font_table.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "runner/core/string/utf8.h"
#include "runner/draw/font/font.h"
#include "runner/draw/font/font_freetype.h"
#include "runner/draw/font/font_sprite_frames.h"
#include "runner/gamedata/game_data.h"
#include "runner/lang/ref_validity_hooks.h"

CFontQW** g_Fonts = nullptr;
char** g_FontNames = nullptr;
int32_t g_FontCount = 0;
int32_t g_FontCapacity = 0;

namespace {

char* FontTableCopy(const char* text)
{
    if (text == nullptr) return nullptr;
    const size_t length = std::strlen(text);
    char* copy = new char[length + 1];
    std::memcpy(copy, text, length + 1);
    return copy;
}

void FontTableGrow(int32_t capacity)
{
    auto** fonts = new CFontQW*[static_cast<size_t>(capacity)]();
    auto** names = new char*[static_cast<size_t>(capacity)]();
    for (int32_t i = 0; i < g_FontCount; ++i) {
        fonts[i] = g_Fonts[i];
        names[i] = g_FontNames[i];
    }
    delete[] g_Fonts;
    delete[] g_FontNames;
    g_Fonts = fonts;
    g_FontNames = names;
    g_FontCapacity = capacity;
}

// Puts a new font in a new slot; a font that failed is destroyed and the table is as before.
int32_t FontTableAppend(CFontQW* font)
{
    if (g_FontCount == g_FontCapacity) FontTableGrow(g_FontCount + 5);
    const int32_t index = g_FontCount++;
    g_Fonts[index] = font;
    if (!font->valid) {
        delete font;
        g_Fonts[index] = nullptr;
        --g_FontCount;
        return -1;
    }
    char name[256];
    std::snprintf(name, sizeof name, "__newfont%d", index);
    delete[] g_FontNames[index];
    g_FontNames[index] = FontTableCopy(name);
    return index;
}

// One code point per sprite frame, from the first character on.
std::string FontTableFrameCharacters(int32_t sprite, int32_t firstCharacter)
{
    std::string text;
    const int32_t frames = FontSprite_GetFrameCount(sprite);
    for (int32_t i = 0; i < frames; ++i) {
        char bytes[8] = {};
        char* cursor = bytes;
        UTF8_Encode(&cursor, static_cast<uint32_t>(firstCharacter + i));
        text.append(bytes, static_cast<size_t>(cursor - bytes));
    }
    return text;
}

}  // namespace

void Font_FreeAll()
{
    for (int32_t i = 0; i < g_FontCount; ++i) {
        delete g_Fonts[i];
        delete[] g_FontNames[i];
    }
    delete[] g_Fonts;
    delete[] g_FontNames;
    g_Fonts = nullptr;
    g_FontNames = nullptr;
    g_FontCount = g_FontCapacity = 0;
}

void Font_Init()
{
    Font_FreeTypeLibrary();
    Font_FreeAll();
}

void Font_Shutdown()
{
    for (int32_t i = 0; i < g_FontCount; ++i)
        if (g_Fonts[i] != nullptr) g_Fonts[i]->ReleaseTexture();
    // The fonts' faces belong to the running library, so they go first; the
    // library is then set up afresh (its spread back to FreeType's own)
    // rather than a second one made over it.
    Font_FreeAll();
    Font_FreeTypeShutdown();
    Font_FreeTypeLibrary();
}

bool Font_Load(const ChunkView& chunk)
{
    uint32_t count = 0;
    if (!chunk.Word(0, &count) || count > (chunk.length - 4) / 4) {
        GameData_Fail("The FONT chunk's count does not fit its %u bytes", chunk.length);
        return false;
    }
    Font_FreeAll();
    if (count > 0) FontTableGrow(static_cast<int32_t>(count));
    g_FontCount = static_cast<int32_t>(count);
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t offset = 0;
        chunk.Word(4 + 4 * i, &offset);
        if (offset == 0) continue;
        uint32_t nameOffset = 0;
        chunk.FileWord(offset, &nameOffset);
        auto* font = new CFontQW();
        if (!font->LoadFromChunk(chunk, offset, g_GameHeader.formatVersion)) {
            delete font;
            Font_FreeAll();
            return false;
        }
        g_Fonts[i] = font;
        g_FontNames[i] = FontTableCopy(chunk.Text(nameOffset));
    }
    return true;
}

CFontQW* Font_Get(int32_t index) { return (index < 0 || index >= g_FontCount) ? nullptr : g_Fonts[index]; }

bool Font_Exists(int32_t index) { return Font_Get(index) != nullptr; }

int32_t Font_Count() { return g_FontCount; }

int32_t Font_CountLoaded()
{
    int32_t fonts = 0;
    for (int32_t i = 0; i < Font_Count(); ++i) fonts += Font_Exists(i) ? 1 : 0;
    return fonts;
}

const char* Font_GetName(int32_t index)
{
    if (!Font_Exists(index) || g_FontNames[index] == nullptr) return "<undefined>";
    return g_FontNames[index];
}

int32_t Font_Find(const char* name)
{
    if (name == nullptr) return -1;
    for (int32_t i = 0; i < g_FontCount; ++i)
        if (g_Fonts[i] != nullptr && g_FontNames[i] != nullptr && std::strcmp(g_FontNames[i], name) == 0) return i;
    return -1;
}

void Font_GetIndexes(std::vector<int32_t>* indexes)
{
    for (int32_t i = 0; i < g_FontCount; ++i)
        if (g_Fonts[i] != nullptr) indexes->push_back(i);
}

int32_t Font_AddFromFile(const char* fileName, float size, bool bold, bool italic, int32_t first, int32_t last)
{
    return FontTableAppend(new CFontQW(fileName, size, bold, italic, first, last));
}

int32_t Font_AddFromSprite(int32_t sprite, int32_t firstCharacter, bool proportional, int32_t separation)
{
    const std::string characters = FontTableFrameCharacters(sprite, firstCharacter);
    return Font_AddFromSpriteString(sprite, characters.c_str(), proportional, separation);
}

int32_t Font_AddFromSpriteString(int32_t sprite, const char* characters, bool proportional, int32_t separation)
{
    return FontTableAppend(new CFontQW(sprite, characters, proportional, separation));
}

bool Font_Delete(int32_t index)
{
    if (!Font_Exists(index)) return false;
    delete g_Fonts[index];
    g_Fonts[index] = nullptr;
    delete[] g_FontNames[index];
    g_FontNames[index] = nullptr;
    return true;
}

bool Font_ReplaceFromSprite(int32_t index, int32_t sprite, int32_t firstCharacter, bool proportional,
                            int32_t separation)
{
    const std::string characters = FontTableFrameCharacters(sprite, firstCharacter);
    return Font_ReplaceFromSpriteString(index, sprite, characters.c_str(), proportional, separation);
}

bool Font_ReplaceFromSpriteString(int32_t index, int32_t sprite, const char* characters, bool proportional,
                                  int32_t separation)
{
    if (index < 0 || index >= g_FontCount) return false;
    auto* font = new CFontQW(sprite, characters, proportional, separation);
    if (!font->valid) {
        delete font;
        return false;
    }
    delete g_Fonts[index];
    g_Fonts[index] = font;
    return true;
}

// Reference checks learn of fonts once the table is linked.
[[maybe_unused]] static const bool s_fontRefsHooked = (g_RefValidityHooks.assetExists[7] = Font_Exists, true);

// Reading one SPRT record of the game data. Frames are the file's own
// texture-page entries and masks stay in place inside the file; every offset
// and count is checked against the file first, so a crafted record ends in a
// load report, never in a read outside the file.
#include <cmath>
#include <cstring>
#include <string>

#include "runner/assets/skeleton_block.h"
#include "runner/assets/skeleton_sprite.h"
#include "runner/assets/sprite.h"
#include "runner/assets/sprite_runtime.h"
#include "runner/assets/vector_sprite.h"
#include "runner/core/console.h"
#include "runner/gamedata/game_data.h"
#include "runner/gfx/texture/texture_page_entry.h"

namespace {

constexpr uint32_t kSpriteChunkVersioned = 0xFFFFFFFFu;

// Words of the record read in order; the first one that does not fit the
// file fails the record.
class SpriteChunkCursor {
public:
    SpriteChunkCursor(const ChunkView& file, uint32_t at) : m_file(file), m_at(at) {}

    bool Next(uint32_t* out)
    {
        if (!m_file.FileWord(m_at, out)) return false;
        m_at += 4;
        return true;
    }
    uint32_t Position() const { return m_at; }

private:
    const ChunkView& m_file;
    uint32_t m_at;
};

bool SpriteChunkEntryFits(const ChunkView& file, uint32_t offset)
{
    // Entries are read through typed pointers: whole and 2-byte aligned.
    return offset % 2 == 0 && offset <= file.fileSize && file.fileSize - offset >= sizeof(TexturePageEntry);
}

// The count and that many entry offsets at the cursor, as pointers into the file.
bool SpriteChunkReadEntries(const ChunkView& file, SpriteChunkCursor& cursor, uint32_t count, uint32_t recordOffset,
                            TexturePageEntry*** entries)
{
    if (count > (file.fileSize - cursor.Position()) / 4) {
        GameData_Fail("Sprite record at offset %u has a frame count (%u) that does not fit the file", recordOffset,
                      count);
        return false;
    }
    *entries = new TexturePageEntry*[count > 0 ? count : 1]();
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t offset = 0;
        cursor.Next(&offset);
        if (offset == 0) continue;
        if (!SpriteChunkEntryFits(file, offset)) {
            GameData_Fail("Frame %u of the sprite record at offset %u names a texture-page entry outside the file", i,
                          recordOffset);
            return false;
        }
        (*entries)[i] = reinterpret_cast<TexturePageEntry*>(const_cast<uint8_t*>(file.file) + offset);
    }
    return true;
}

// The vector body: the format number, for 8 and above the entries its
// bitmaps and ramps name by index, then the vector block, which may run to
// the end of the chunk.
bool SpriteChunkReadVector(const ChunkView& file, SpriteChunkCursor& cursor, uint32_t recordOffset, CSprite* sprite)
{
    uint32_t format = 0, count = 0;
    if (!cursor.Next(&format) || (format >= 8 && !cursor.Next(&count))) {
        GameData_Fail("Sprite record at offset %u runs past the end of the file", recordOffset);
        return false;
    }
    TexturePageEntry** entries = nullptr;
    if (format >= 8 && !SpriteChunkReadEntries(file, cursor, count, recordOffset, &entries)) {
        delete[] entries;
        return false;
    }
    const uint32_t at = cursor.Position();
    const uint32_t chunkEnd = file.start + file.length;
    const uint32_t end = at >= file.start && at <= chunkEnd && chunkEnd <= file.fileSize ? chunkEnd : file.fileSize;
    std::string error = "vector data: none";
    const bool loaded =
        at <= end && sprite->LoadVectorFrames(file.file + at, end - at, sprite->xOrigin, sprite->yOrigin, &error);
    if (loaded && entries != nullptr) sprite->vectorArt->entries.assign(entries, entries + count);
    delete[] entries;
    if (!loaded) GameData_Fail("Sprite record at offset %u: %s", recordOffset, error.c_str());
    return loaded;
}

// The banner the release console shows when a skeleton sprite has no usable
// skeleton; the report is counted and kept as the last load error.
void SpriteChunkReportSkeleton(const char* name, const char* reason)
{
    char banner[79];
    std::memset(banner, '!', 77);
    banner[77] = '\n';
    banner[78] = '\0';
    g_OutputConsole->Output("%s%s", banner, banner);
    g_OutputConsole->Output("%s", Skeleton_RecordLoadError(name, reason));
    g_OutputConsole->Output("%s%s", banner, banner);
}

// The skeleton block at the cursor; false (after a load report) when a
// length or count in it runs past the end of the file. A block of an
// unknown version, or one whose texts do not read, leaves the sprite with
// an invalid skeleton and a load-error report.
bool SpriteChunkReadSkeleton(const ChunkView& file, SpriteChunkCursor& cursor, uint32_t recordOffset, CSprite* sprite,
                             TexturePageEntry* const* entries, int32_t entryCount)
{
    uint32_t block[5];
    for (uint32_t i = 0; i < 5; ++i)
        if (!cursor.Next(&block[i])) {
            GameData_Fail("The skeleton of the sprite record at offset %u runs past the end of the file", recordOffset);
            return false;
        }
    const uint32_t version = block[0], jsonLength = block[2], atlasLength = block[3];
    if (version > kSkeletonBlockLatestVersion) return true;
    uint32_t words[2] = {0, 0};
    if (version <= 1 && (!cursor.Next(&words[0]) || !cursor.Next(&words[1]))) {
        GameData_Fail("The skeleton of the sprite record at offset %u runs past the end of the file", recordOffset);
        return false;
    }
    const uint64_t textStart = cursor.Position();
    const uint64_t pageBytes = version <= 1 ? 0 : static_cast<uint64_t>(block[4]) * 12;
    if (jsonLength > 0x7FFFFFFFu || atlasLength > 0x7FFFFFFFu ||
        textStart + jsonLength + atlasLength + pageBytes > file.fileSize) {
        GameData_Fail("The skeleton of the sprite record at offset %u has texts or pages past the end of the file",
                      recordOffset);
        return false;
    }
    const uint8_t* text = file.file + textStart;
    if (version <= 1)
        sprite->skeleton = new CSkeletonSprite(text, static_cast<int32_t>(jsonLength),
                                               static_cast<int32_t>(atlasLength), block[4], words[0], words[1]);
    else
        sprite->skeleton = new CSkeletonSprite(text, static_cast<int32_t>(jsonLength),
                                               static_cast<int32_t>(atlasLength), static_cast<int32_t>(block[4]),
                                               text + jsonLength + atlasLength, entries, entryCount);
    return true;
}

}  // namespace

bool CSprite::LoadFromChunk(const ChunkView& file, uint32_t recordOffset)
{
    Clear();
    uint32_t header[15];
    SpriteChunkCursor cursor(file, recordOffset);
    for (uint32_t& word : header)
        if (!cursor.Next(&word)) {
            GameData_Fail("Sprite record at offset %u runs past the end of the file", recordOffset);
            return false;
        }
    if (header[0] != 0 && file.Text(header[0]) == nullptr) {
        GameData_Fail("Sprite record at offset %u names a text outside the file", recordOffset);
        return false;
    }
    width = static_cast<int32_t>(header[1]);
    height = static_cast<int32_t>(header[2]);
    if (width < 0 || height < 0 || width > 32767 || height > 32767) {
        GameData_Fail("Sprite record at offset %u has a frame size (%d x %d) no texture page can hold", recordOffset,
                      width, height);
        return false;
    }
    bboxLeft = static_cast<float>(static_cast<int32_t>(header[3]));
    bboxRight = static_cast<float>(static_cast<int32_t>(header[4]));
    bboxBottom = static_cast<float>(static_cast<int32_t>(header[5]));
    bboxTop = static_cast<float>(static_cast<int32_t>(header[6]));
    transparent = header[7] != 0;
    smooth = header[8] != 0;
    preload = header[9] != 0;
    bboxMode = static_cast<int32_t>(header[10]);
    collisionKind = static_cast<int32_t>(header[11]);
    xOrigin = static_cast<int32_t>(header[12]);
    yOrigin = static_cast<int32_t>(header[13]);
    fromGameData = true;

    uint32_t frames = header[14];
    uint32_t sequenceOffset = 0;
    uint32_t nineSliceOffset = 0;
    if (frames == kSpriteChunkVersioned) {
        uint32_t version = 0, kindWord = 0, speedWord = 0, speedType = 0;
        if (!cursor.Next(&version) || !cursor.Next(&kindWord) || !cursor.Next(&speedWord) || !cursor.Next(&speedType) ||
            (version >= 2 && !cursor.Next(&sequenceOffset)) || (version >= 3 && !cursor.Next(&nineSliceOffset))) {
            GameData_Fail("Sprite record at offset %u runs past the end of the file", recordOffset);
            return false;
        }
        kind = static_cast<int32_t>(kindWord);
        std::memcpy(&playbackSpeed, &speedWord, 4);
        playbackSpeedType = static_cast<int32_t>(speedType);
        frameCount = 0;
        if (kind == SPRITE_KIND_BITMAP && !cursor.Next(&frames)) {
            GameData_Fail("Sprite record at offset %u runs past the end of the file", recordOffset);
            return false;
        }
        if (kind == SPRITE_KIND_SKELETON) {
            // The atlas pages' entries, then the skeleton block.
            uint32_t pages = 0;
            if (!cursor.Next(&pages)) {
                GameData_Fail("Sprite record at offset %u runs past the end of the file", recordOffset);
                return false;
            }
            // The pages' entries go to the skeleton alone: the sprite has no
            // frames of its own to index them by.
            TexturePageEntry** entries = nullptr;
            const bool listed = SpriteChunkReadEntries(file, cursor, pages, recordOffset, &entries);
            const bool read = listed && SpriteChunkReadSkeleton(file, cursor, recordOffset, this, entries,
                                                                static_cast<int32_t>(pages));
            delete[] entries;
            if (!read) return false;
            frameCount = 0x7fffffff;
            if (skeleton == nullptr || !skeleton->IsValid()) {
                // Without a skeleton there is no reader of its own: the report
                // names the last error loading left, copied first since the
                // report is written over it.
                const std::string last = Skeleton_LastLoadError();
                SpriteChunkReportSkeleton(file.Text(header[0]),
                                          skeleton != nullptr ? skeleton->LastError() : last.c_str());
            }
        }
        if (kind == SPRITE_KIND_VECTOR && !SpriteChunkReadVector(file, cursor, recordOffset, this)) return false;
    } else {
        kind = SPRITE_KIND_BITMAP;
        if (frames == 0 && !cursor.Next(&frames)) {
            GameData_Fail("Sprite record at offset %u runs past the end of the file", recordOffset);
            return false;
        }
    }

    if (kind == SPRITE_KIND_BITMAP) {
        if (!SpriteChunkReadEntries(file, cursor, frames, recordOffset, &frameEntries)) return false;
        frameCount = static_cast<int32_t>(frames);
        uint32_t masks = 0;
        if (!cursor.Next(&masks)) {
            GameData_Fail("Sprite record at offset %u runs past the end of the file", recordOffset);
            return false;
        }
        const uint64_t maskBytes = static_cast<uint64_t>(MaskStride()) * static_cast<uint64_t>(height);
        if (static_cast<uint64_t>(masks) * maskBytes > file.fileSize - cursor.Position()) {
            GameData_Fail("Sprite record at offset %u has %u masks that run past the end of the file", recordOffset,
                          masks);
            return false;
        }
        fileMaskCount = static_cast<int32_t>(masks);
        if (masks > 0) {
            separateMasks = fileMaskCount == frameCount;
            fileMaskData = file.file + cursor.Position();
        } else {
            fileMaskData = nullptr;
        }
    }
    if (kind == SPRITE_KIND_BITMAP) ComputeCullRadius();

    if (sequenceOffset != 0) {
        if (sequenceOffset > file.fileSize - 4) {
            GameData_Fail("Sprite record at offset %u names a sequence outside the file", recordOffset);
            return false;
        }
        hasSequence = true;
        // The record starts after a word at the offset; its origin becomes the
        // sprite's (the culling radius above keeps the record's own).
        if (g_SpriteHooks.readSequence != nullptr)
            sequence = g_SpriteHooks.readSequence(file, sequenceOffset + 4, &xOrigin, &yOrigin);
    }
    if (nineSliceOffset != 0) {
        uint32_t words[10];
        SpriteChunkCursor slices(file, nineSliceOffset);
        for (uint32_t& word : words)
            if (!slices.Next(&word)) {
                GameData_Fail("Sprite record at offset %u names nine-slice data outside the file", recordOffset);
                return false;
            }
        auto* data = new CNineSliceData();
        data->left = static_cast<int32_t>(words[0]);
        data->top = static_cast<int32_t>(words[1]);
        data->right = static_cast<int32_t>(words[2]);
        data->bottom = static_cast<int32_t>(words[3]);
        data->enabled = words[4] != 0;
        // The file's modes are kept as they are: drawing takes an unknown one as "once".
        for (int32_t i = 0; i < 5; ++i) data->tilemode[i] = static_cast<int32_t>(words[5 + i]);
        SetNineSlice(data);
    }
    return true;
}

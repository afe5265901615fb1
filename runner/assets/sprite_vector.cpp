// Vector sprites: the block is read whole before the sprite changes, so a
// damaged block leaves the sprite as it was.
#include <cmath>
#include <memory>
#include <string>

#include "runner/assets/sprite.h"
#include "runner/assets/sprite_runtime.h"
#include "runner/assets/vector_sprite.h"
#include "runner/core/console.h"
#include "runner/core/value/conversions.h"

void CSprite::FreeVectorArt()
{
    if (vectorArt == nullptr) return;
    VectorArt_FreeTextures(vectorArt);
    delete vectorArt;
    vectorArt = nullptr;
}

bool CSprite::LoadVectorFrames(const uint8_t* block, size_t size, int32_t originX, int32_t originY, std::string* error)
{
    auto art = std::make_unique<VectorArt>();
    if (!VectorBlock_Read(block, size, art.get(), error)) return false;
    FreeVectorArt();
    VectorArt_CreateTextures(art.get(), block);

    const float* bounds = art->timeline.bounds;  // min x, max x, min y, max y
    const auto maskCount = static_cast<int32_t>(art->masks.size());
    if (maskCount > 0) {
        width = static_cast<int32_t>(art->maskWidth);
        height = static_cast<int32_t>(art->maskHeight);
        if (!fromGameData) collisionKind = SPRITE_COLLISION_PRECISE;
    } else {
        // The bounds are the file's floats: one beyond 32 bits (or NaN)
        // converts as the processor converts it, not as undefined behaviour.
        width = Real_TruncateToInt32(bounds[1]);
        height = Real_TruncateToInt32(bounds[3]);
        if (!fromGameData) collisionKind = SPRITE_COLLISION_BOX;
    }
    // The masks, from the run-length streams.
    FreeGeneratedMasks();
    if (collisionKind == SPRITE_COLLISION_PRECISE && maskCount > 0 && width > 0 && height > 0) {
        generatedMasks = new SpriteMask[static_cast<size_t>(maskCount)];
        const auto bytes = static_cast<int32_t>(MaskBytes());  // the reader keeps it within 32 bits
        for (int32_t i = 0; i < maskCount; ++i) {
            generatedMasks[i].size = bytes;
            generatedMasks[i].bits = new uint8_t[static_cast<size_t>(bytes)]();
            VectorMask_Decode(art->masks[static_cast<size_t>(i)].data, art->masks[static_cast<size_t>(i)].size, width,
                              height, generatedMasks[i].bits);
        }
        generatedMaskCount = maskCount;
        ownsGeneratedMasks = true;
    }
    art->masks.clear();  // they point into the block
    art->jpegTables = nullptr;
    art->jpegTablesLength = 0;

    if (!fromGameData) {
        bboxMode = SPRITE_BBOX_AUTOMATIC;
        preload = true;
    }
    if (!fromGameData || collisionKind == SPRITE_COLLISION_PRECISE) {
        bboxLeft = bounds[0];
        bboxRight = bounds[1];
        bboxTop = bounds[2];
        bboxBottom = bounds[3];
        xOrigin = originX;
        yOrigin = originY;
    }
    frameCount = static_cast<int32_t>(art->timeline.frames.size());
    transparent = true;
    const float ox = static_cast<float>(xOrigin), oy = static_cast<float>(yOrigin);
    float radius = 0.0f;
    for (const float x : {bboxLeft, bboxRight})
        for (const float y : {bboxTop, bboxBottom}) radius = std::fmax(radius, std::hypot(x - ox, y - oy));
    cullRadius = Real_TruncateToInt32(radius);
    vectorArt = art.release();
    return true;
}

bool CSprite::LoadVectorFile(const char* name, int32_t originX, int32_t originY)
{
    uint8_t* data = nullptr;
    uint32_t size = 0;
    if (name == nullptr || !Sprite_ReadFile(name, &data, &size)) return false;
    const std::unique_ptr<uint8_t[]> bytes(data);
    std::string error;
    if (!LoadVectorFrames(data, size, originX, originY, &error)) {
        g_DebugConsole->Output("sprite_add: %s: %s\n", name, error.c_str());
        return false;
    }
    kind = SPRITE_KIND_VECTOR;
    return true;
}

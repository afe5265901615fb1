// The run of instances drawn with their own sprite: see the header.
#include "runner/draw/sprite/sprite_instance_run.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#include "runner/assets/sprite.h"
#include "runner/core/profile_marks.h"
#include "runner/draw/sprite/sprite_draw.h"
#include "runner/gfx/draw_state.h"
#include "runner/gfx/gfx_builtins_internal.h"
#include "runner/gfx/gr_view.h"
#include "runner/gfx/matrices.h"
#include "runner/instance/instance.h"

namespace {

using SpriteRunLanes = float __attribute__((vector_size(16)));
using SpriteRunMask = int32_t __attribute__((vector_size(16)));

// Draws single instances while keeping what it looked up for the one before. Draw is the way in:
// it takes the sprite when the index changes, tests a bounding sphere against the view, takes the
// frame when the image index changes, gets the tint words, and hands the quad on. The members are
// the state these steps share, so the matrix, planes and rectangles stay as they were at the last
// take until Forget clears m_sprite. The order matters, since TakeFrame and Visible rely on what
// TakeSprite stored.
SpriteRunLanes SpriteRun_Load(const float* lanes)
{
    SpriteRunLanes loaded;
    std::memcpy(&loaded, lanes, sizeof(loaded));
    return loaded;
}

}  // namespace

bool SpriteInstanceRun::TakeSprite(int32_t index)
{
    // Cleared first, so a refused sprite leaves nothing behind and the next Draw takes it afresh
    // even for the same index.
    m_sprite = nullptr;
    const CSprite* sprite = Sprite_Get(index);
    if (sprite == nullptr || sprite->frameCount <= 0 || sprite->kind != SPRITE_KIND_BITMAP || sprite->NineSliceOn() ||
        sprite->frameEntries == nullptr)
        return false;
    m_sprite = sprite;
    m_spriteIndex = index;
    // A null entry makes Draw call TakeFrame even when the new sprite's instance has the same
    // image index bits as the last.
    m_entry = nullptr;
    m_coloursValid = false;
    // Sprite_IsVisible's matrix, scale and planes, as it would read them for
    // each instance.
    const float* world = Graphics::WorldMatrix();
    // The source is read as column * 4 + row, so this stores it transposed: its elements 12, 13
    // and 14, the translation, land in m_world[3], [7] and [11].
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 4; ++column) m_world[row * 4 + column] = world[column * 4 + row];
    m_worldScale = Graphics::WorldScale();
    const float(*planes)[4] = GR_GetFrustumPlanes();
    for (int component = 0; component < 4; ++component)
        for (int plane = 0; plane < 8; ++plane) m_planes[component][plane] = plane < 6 ? planes[plane][component] : 0.0f;
    return true;
}

bool SpriteInstanceRun::TakeFrame(float imageIndex)
{
    const TexturePageEntry* entry = m_sprite->GetFrameEntry(Sprite_InstanceFrame(imageIndex, m_sprite->frameCount));
    // Two image indices may lead to the same entry; the rectangles then stay and only the bits are
    // updated. A null entry goes in too, so it cannot pass by matching a null m_entry.
    if (entry != m_entry || entry == nullptr) {
        m_entry = nullptr;
        if (!GR_TPE_PrepareRects(entry, static_cast<float>(m_sprite->xOrigin), static_cast<float>(m_sprite->yOrigin),
                                 &m_rects))
            return false;
        m_entry = entry;
    }
    m_imageIndexBits = std::bit_cast<uint32_t>(imageIndex);
    return true;
}

// Sprite_IsVisible's sums, plane by plane in the same order, four planes at a
// time: the same answer to the bit.
inline bool SpriteInstanceRun::Visible(float x, float y, float z, float radius) const
{
    const float* w = m_world;
    const float px = x * w[0] + y * w[1] + z * w[2] + w[3];
    const float py = x * w[4] + y * w[5] + z * w[6] + w[7];
    const float pz = x * w[8] + y * w[9] + z * w[10] + w[11];
    // A sphere is outside a plane when its sum is below this. With scale 2 and radius 10 the limit
    // is -20: a sum of -25 is outside, one of -15 is kept.
    const float limit = -(m_worldScale * radius);
    SpriteRunMask outside{};
    for (int half = 0; half < 8; half += 4) {
        const SpriteRunLanes sums = SpriteRun_Load(&m_planes[0][half]) * px + SpriteRun_Load(&m_planes[1][half]) * py +
                                    SpriteRun_Load(&m_planes[2][half]) * pz + SpriteRun_Load(&m_planes[3][half]);
        // Lanes 2 and 3 of the second half are padding whose sums are 0. Masking them keeps them
        // from counting as outside when the limit is above 0.
        const SpriteRunMask kept = half == 0 ? SpriteRunMask{-1, -1, -1, -1} : SpriteRunMask{-1, -1, 0, 0};
        outside |= (sums < limit) & kept;
    }
    uint64_t halves[2];
    std::memcpy(halves, &outside, sizeof(halves));
    return (halves[0] | halves[1]) == 0;
}

bool SpriteInstanceRun::Draw(const CInstance* instance)
{
    if (g_ProfilerActive) return false;
    if ((m_sprite == nullptr || instance->i_spriteindex != m_spriteIndex) && !TakeSprite(instance->i_spriteindex))
        return false;
    const float xscale = instance->i_imagescalex, yscale = instance->i_imagescaley;
    if (!g_GR_NoCulling) {
        // The larger scale without its sign covers both axes and mirrored sprites: a cull radius
        // of 10 with scales -3 and 2 gives 30.
        const float radius = static_cast<float>(m_sprite->cullRadius) * std::max(std::fabs(xscale), std::fabs(yscale));
        if (!Visible(instance->i_x, instance->i_y, g_GR_Depth, radius)) return true;
    }
    if ((m_entry == nullptr || std::bit_cast<uint32_t>(instance->i_imageindex) != m_imageIndexBits) &&
        !TakeFrame(instance->i_imageindex))
        return false;
    const uint32_t colour = instance->i_imageblend;
    const float alpha = instance->i_imagealpha;
    const float radians = instance->i_imageangle * 3.1415927f / 180.0f;
    if (!GR_TPE_Upright(radians)) {
        // The white words GR_GetQuadColours keeps may change with its
        // question here, so the next upright quad asks again.
        m_coloursValid = false;
        return GR_TPE_Draw(m_entry, static_cast<float>(m_sprite->xOrigin), static_cast<float>(m_sprite->yOrigin),
                           instance->i_x, instance->i_y, xscale, yscale, radians, colour, alpha);
    }
    // GR_GetQuadColours answers the same words for the same question asked
    // again with no other question between.
    if (!m_coloursValid || colour != m_colour || std::bit_cast<uint32_t>(alpha) != m_alphaBits ||
        g_TexturedQuadCornerIds != m_cornerIds) {
        const uint32_t* words = GR_GetQuadColours(colour, alpha);
        std::copy(words, words + 4, m_colours);
        m_colour = colour;
        m_alphaBits = std::bit_cast<uint32_t>(alpha);
        m_cornerIds = g_TexturedQuadCornerIds;
        m_coloursValid = true;
    }
    GR_TPE_DrawRect(m_rects, instance->i_x, instance->i_y, xscale, yscale, m_colours);
    return true;
}

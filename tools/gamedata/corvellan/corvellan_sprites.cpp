/*
 * Draws the game's sprites pixel by pixel into memory. Each sprite function takes a filled-in
 * header from Sprite, paints one Canvas for each frame and stores the copied pixels; Sprites then
 * puts the results into the slots the game's sprite indexes name. Shapes overwrite what lies below
 * them and colour 0 erases, so the order of the drawing calls within a frame is part of the
 * picture.
 */
#include "tools/gamedata/corvellan/corvellan_sprites.h"

#include <cmath>
#include <cstdint>

#include "game/names/game_assets.h"

namespace corvellan {

namespace {

// 0xAABBGGRR
constexpr uint32_t kWhite = 0xFFFFFFFF;
// In this byte order red is the lowest byte: 0xFF00E0FF is opaque with blue 0, green 0xE0 and red
// 0xFF, a yellow.
constexpr uint32_t kLightGrey = 0xFFD0D0D0;
constexpr uint32_t kDark = 0xFF202020;

// One frame being drawn: a pixel grid with a few filled shapes.
class Canvas {
public:
    // Pixels are stored row by row and start as 0, fully transparent.
    Canvas(int32_t width, int32_t height) : m_width(width), m_height(height), m_pixels(width * height, 0u) {}

    // Points outside the grid are dropped, so the shapes may run over the edges. The colour
    // replaces the old one without blending, which is why drawing with 0 cuts a hole.
    void Set(int32_t x, int32_t y, uint32_t colour)
    {
        if (x >= 0 && y >= 0 && x < m_width && y < m_height) m_pixels[static_cast<size_t>(y * m_width + x)] = colour;
    }
    // Both corners are included: Rect(6, 6, 17, 17) fills 12 by 12 pixels.
    void Rect(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t colour)
    {
        for (int32_t y = y1; y <= y2; ++y)
            for (int32_t x = x1; x <= x2; ++x) Set(x, y, colour);
    }
    // Distances are measured from pixel centres, half a pixel in, so a centre of (16, 16) is the
    // corner shared by four pixels and the disc comes out symmetric. Edges are hard, without
    // partial alpha.
    void Disc(float cx, float cy, float radius, uint32_t colour)
    {
        for (int32_t y = 0; y < m_height; ++y)
            for (int32_t x = 0; x < m_width; ++x)
                if (std::hypot(x + 0.5f - cx, y + 0.5f - cy) <= radius) Set(x, y, colour);
    }
    // The width is taken inwards from the radius, so the outer size does not depend on it.
    void Ring(float cx, float cy, float radius, float width, uint32_t colour)
    {
        for (int32_t y = 0; y < m_height; ++y)
            for (int32_t x = 0; x < m_width; ++x) {
                const float d = std::hypot(x + 0.5f - cx, y + 0.5f - cy);
                if (d <= radius && d >= radius - width) Set(x, y, colour);
            }
    }
    // A line of the given thickness from (x1, y1) to (x2, y2).
    void Line(float x1, float y1, float x2, float y2, float thickness, uint32_t colour)
    {
        const float dx = x2 - x1, dy = y2 - y1;
        const float length2 = dx * dx + dy * dy;
        for (int32_t y = 0; y < m_height; ++y)
            for (int32_t x = 0; x < m_width; ++x) {
                const float px = x + 0.5f, py = y + 0.5f;
                // t is where the pixel's nearest point lies along the line, 0 at the start and 1
                // at the end. Clamping it gives round ends, and a line of no length becomes a dot
                // instead of a division by zero.
                float t = length2 > 0 ? ((px - x1) * dx + (py - y1) * dy) / length2 : 0;
                t = t < 0 ? 0 : (t > 1 ? 1 : t);
                if (std::hypot(px - (x1 + t * dx), py - (y1 + t * dy)) <= thickness / 2) Set(x, y, colour);
            }
    }
    // A filled triangle pointing up inside the canvas.
    void Triangle(uint32_t colour)
    {
        for (int32_t y = 4; y < m_height - 4; ++y) {
            // The half width grows from 0 at row 4. On a 64 by 64 canvas it is 27.5 at row 59,
            // which fills columns 4 to 59 and so leaves the same margin of four pixels at the
            // sides.
            const float half = (y - 4) * 0.5f * (m_width - 8) / (m_height - 8);
            for (int32_t x = 0; x < m_width; ++x)
                if (std::fabs(x + 0.5f - m_width / 2.0f) <= half) Set(x, y, colour);
        }
    }
    // Returns a copy of the pixels with an empty file name, so the canvas may go away afterwards.
    gamedata::SpriteFrameDescription Frame() const { return {"", m_pixels}; }

private:
    const int32_t m_width, m_height;
    std::vector<uint32_t> m_pixels;
};

// Fills in what the sprites share; the frames are left for the caller to add.
gamedata::SpriteDescription Sprite(const char* name, int32_t width, int32_t height, int32_t xOrigin, int32_t yOrigin)
{
    gamedata::SpriteDescription sprite;
    sprite.name = name;
    sprite.width = width;
    sprite.height = height;
    sprite.xOrigin = xOrigin;
    sprite.yOrigin = yOrigin;
    sprite.collisionKind = 0;  // nothing collides: a box without masks
    sprite.bboxMode = 1;       // the whole image
    return sprite;
}

// A chip: a square body with pins on every side.
gamedata::SpriteDescription EditorDecoration()
{
    // The origin is the top right corner, so the chip lies to the left of the point it is drawn
    // at.
    gamedata::SpriteDescription sprite = Sprite("spr_editor_decoration", 24, 24, 24, 0);
    Canvas canvas(24, 24);
    canvas.Rect(6, 6, 17, 17, kLightGrey);
    // Pins start at 7, 10, 13 and 16 and are two pixels wide, which spreads four along each side
    // of the body's 6 to 17.
    for (int32_t pin = 7; pin <= 16; pin += 3) {
        canvas.Rect(pin, 2, pin + 1, 5, kLightGrey);
        canvas.Rect(pin, 18, pin + 1, 21, kLightGrey);
        canvas.Rect(2, pin, 5, pin + 1, kLightGrey);
        canvas.Rect(18, pin, 21, pin + 1, kLightGrey);
    }
    sprite.frames = {canvas.Frame()};
    return sprite;
}

// A pencil, white: the panel tints it.
gamedata::SpriteDescription EditButton()
{
    gamedata::SpriteDescription sprite = Sprite("spr_edit_button", 32, 32, 16, 16);
    Canvas canvas(32, 32);
    canvas.Line(8, 24, 24, 8, 6, kWhite);
    canvas.Line(5, 27, 8, 24, 3, kWhite);
    sprite.frames = {canvas.Frame()};
    return sprite;
}

// One symbol a palette group: immediates, reading and writing, jumping,
// arithmetic, processor, questions, functions, user macros, io.
gamedata::SpriteDescription GroupIcons()
{
    gamedata::SpriteDescription sprite = Sprite("spr_group_icons", 32, 32, 16, 16);
    // The loop number is the frame index, so the cases must stay in the order of the palette
    // groups; the default case is group 8.
    for (int32_t group = 0; group < 9; ++group) {
        Canvas canvas(32, 32);
        switch (group) {
        case 0:  // "#"
            canvas.Rect(10, 4, 12, 27, kWhite), canvas.Rect(19, 4, 21, 27, kWhite);
            canvas.Rect(4, 10, 27, 12, kWhite), canvas.Rect(4, 19, 27, 21, kWhite);
            break;
        case 1:  // two arrows, left and right
            canvas.Line(4, 11, 27, 11, 3, kWhite), canvas.Line(27, 11, 21, 5, 3, kWhite);
            canvas.Line(4, 21, 27, 21, 3, kWhite), canvas.Line(4, 21, 10, 27, 3, kWhite);
            break;
        case 2:  // a jump arc
            // The ring is cut off from row 20 down to leave an arc. The arrow head comes after the
            // cut, which would otherwise remove its lower end.
            canvas.Ring(16, 20, 12, 3, kWhite), canvas.Rect(0, 20, 31, 31, 0u);
            canvas.Line(28, 20, 24, 14, 3, kWhite);
            break;
        case 3:  // plus and minus
            canvas.Rect(4, 9, 27, 11, kWhite), canvas.Rect(14, 0, 16, 20, kWhite), canvas.Rect(4, 24, 27, 26, kWhite);
            break;
        case 4:  // stop sign
            canvas.Disc(16, 16, 13, kWhite), canvas.Rect(8, 14, 23, 17, kDark);
            break;
        case 5:  // question mark
            // Erasing the lower left quarter of the ring leaves the hook. The stem is drawn last
            // because it shares column 15 with the erased area.
            canvas.Ring(16, 11, 8, 3, kWhite), canvas.Rect(6, 11, 15, 19, 0u), canvas.Rect(15, 17, 17, 22, kWhite);
            canvas.Disc(16, 27, 2, kWhite);
            break;
        case 6:  // f()
            canvas.Rect(8, 6, 10, 26, kWhite), canvas.Rect(8, 6, 15, 8, kWhite), canvas.Rect(5, 14, 13, 16, kWhite);
            // Only the right edge of the ring, from column 27 on, is kept as the bracket; the
            // erased area starts just right of the "f".
            canvas.Ring(24, 16, 8, 2, kWhite), canvas.Rect(16, 8, 26, 24, 0u);
            break;
        case 7:  // stacked blocks
            canvas.Rect(4, 20, 27, 27, kWhite), canvas.Rect(8, 12, 23, 18, kWhite), canvas.Rect(12, 4, 19, 10, kWhite);
            break;
        default:  // a plug
            canvas.Rect(9, 12, 22, 22, kWhite), canvas.Rect(11, 4, 13, 11, kWhite), canvas.Rect(18, 4, 20, 11, kWhite);
            canvas.Rect(15, 23, 16, 29, kWhite);
            break;
        }
        sprite.frames.push_back(canvas.Frame());
    }
    return sprite;
}

// A white "i" with a dark outline.
gamedata::SpriteDescription InfoButton()
{
    gamedata::SpriteDescription sprite = Sprite("spr_info_button", 32, 32, 16, 16);
    Canvas canvas(32, 32);
    // The dark shapes reach two pixels further on each side than the white ones and are drawn
    // first, so what remains visible of them is the outline.
    canvas.Rect(12, 11, 19, 28, kDark), canvas.Disc(16, 6, 5, kDark);
    canvas.Rect(14, 13, 17, 26, kWhite), canvas.Disc(16, 6, 3, kWhite);
    sprite.frames = {canvas.Frame()};
    return sprite;
}

// A warning triangle, yellow to dark red as the load rises.
gamedata::SpriteDescription LoadWarning()
{
    gamedata::SpriteDescription sprite = Sprite("spr_load_warning", 64, 64, 0, 0);
    // One frame for each colour, in order of rising load.
    const uint32_t colours[] = {0xFF00E0FF, 0xFF0090FF, 0xFF0000E0, 0xFF000080};
    for (uint32_t colour : colours) {
        Canvas canvas(64, 64);
        canvas.Triangle(colour);
        canvas.Rect(30, 22, 33, 44, kDark), canvas.Rect(30, 49, 33, 53, kDark);
        sprite.frames.push_back(canvas.Frame());
    }
    return sprite;
}

// A bin, closed and with its lid open.
gamedata::SpriteDescription DiscardBin()
{
    gamedata::SpriteDescription sprite = Sprite("spr_discard_bin", 48, 48, 24, 24);
    for (int32_t open = 0; open < 2; ++open) {
        Canvas canvas(48, 48);
        canvas.Rect(12, 16, 35, 43, kLightGrey);
        // Three dark slots, at columns 17, 24 and 31.
        for (int32_t x = 17; x <= 31; x += 7) canvas.Rect(x, 20, x + 1, 39, kDark);
        // Frame 0 has a flat lid with a handle; frame 1 has the lid tilted up to the right.
        if (open == 0)
            canvas.Rect(9, 10, 38, 13, kLightGrey), canvas.Rect(20, 6, 27, 9, kLightGrey);
        else
            canvas.Line(12, 12, 34, 2, 4, kLightGrey);
        sprite.frames.push_back(canvas.Frame());
    }
    return sprite;
}

// A white "X".
gamedata::SpriteDescription CloseMark()
{
    gamedata::SpriteDescription sprite = Sprite("spr_close_mark", 32, 32, 16, 16);
    Canvas canvas(32, 32);
    canvas.Line(6, 6, 26, 26, 5, kWhite), canvas.Line(26, 6, 6, 26, 5, kWhite);
    sprite.frames = {canvas.Frame()};
    return sprite;
}

// A speaker: crossed out when muted, then with no wave up to three.
gamedata::SpriteDescription Speaker()
{
    gamedata::SpriteDescription sprite = Sprite("spr_speaker", 32, 30, 0, 0);
    // Frame 0 is muted, frame 1 has no wave, and frames 2 to 4 have one to three.
    for (int32_t level = 0; level < 5; ++level) {
        Canvas canvas(32, 30);
        if (level == 0) {
            canvas.Line(18, 9, 28, 20, 3, kWhite), canvas.Line(28, 9, 18, 20, 3, kWhite);
        } else {
            // The waves are rings of radius 8, 13 and 18 around one centre; parts beyond the
            // canvas are clipped. The erase after them removes the left halves and has to come
            // before the speaker body, which lies in the same columns.
            for (int32_t wave = 0; wave < level - 1; ++wave) canvas.Ring(12, 15, 8.0f + 5.0f * wave, 2.0f, kWhite);
            canvas.Rect(0, 0, 14, 29, 0u);
        }
        canvas.Rect(2, 10, 13, 19, kWhite);
        canvas.Line(7, 12, 14, 4, 4, kWhite), canvas.Line(7, 17, 14, 25, 4, kWhite);
        sprite.frames.push_back(canvas.Frame());
    }
    return sprite;
}

}  // namespace

std::vector<std::optional<gamedata::SpriteDescription>> Sprites()
{
    // Slots that are not assigned below stay empty, so the sprite indexes keep their numbers.
    std::vector<std::optional<gamedata::SpriteDescription>> sprites(game::GAME_SPRITE_SLOTS);
    sprites[game::SPR_EDITOR_DECORATION] = EditorDecoration();
    sprites[game::SPR_EDIT_BUTTON] = EditButton();
    sprites[game::SPR_GROUP_ICONS] = GroupIcons();
    sprites[game::SPR_INFO_BUTTON] = InfoButton();
    sprites[game::SPR_LOAD_WARNING] = LoadWarning();
    sprites[game::SPR_DISCARD_BIN] = DiscardBin();
    sprites[game::SPR_CLOSE_MARK] = CloseMark();
    sprites[game::SPR_SPEAKER] = Speaker();
    return sprites;
}

}  // namespace corvellan

// A background layer without a sprite fills the whole target with its blend
// colour, its alpha made a byte by clamping alpha x 255 to 0..255.
#include <gtest/gtest.h>

#include <cmath>

#include "runner/draw/room/room_draw_layers.h"
#include "runner/room/layer.h"
#include "tests/draw/shape/shape_test_support.h"

namespace background_fill_test {

using BackgroundFill = draw_test::ShapeTest;

TEST_F(BackgroundFill, TheAlphaIsClampedToAByteAsANumber)
{
    const struct {
        float alpha;
        uint32_t red;  // of a red fill over black
    } cases[] = {{1.0f, 255}, {0.0f, 0}, {-2.0f, 0}, {1.0e10f, 255}, {INFINITY, 255}, {NAN, 0}};
    for (const auto& c : cases) {
        Graphics::Clear(0xFF000000u, 1.0f, 0, 3);
        CLayerBackgroundData data;
        data.blendColour = 0x0000FF;
        data.blendAlpha = c.alpha;
        CLayerBackgroundElement element;
        element.background = &data;
        CLayer layer;
        const float rect[4] = {0, 0, static_cast<float>(kWidth), static_cast<float>(kHeight)};
        Layer_DrawBackground(rect, &layer, &element);
        element.background = nullptr;
        EXPECT_EQ(PixelAt(ReadFrame(), kWidth / 2, kHeight / 2) & 0xFFu, c.red) << c.alpha;
    }
}

}  // namespace background_fill_test

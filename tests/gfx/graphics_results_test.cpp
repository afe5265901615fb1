// The result helpers: surface pixels as values, half floats, array lengths and appends.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "runner/compiled_code/compiled_code.h"
#include "runner/core/array/array_thing.h"
#include "runner/core/value/value.h"
#include "runner/gfx/graphics_results.h"
#include "runner/gfx/surface/surface_pixel_values.h"

namespace {

// Raw pixel bytes, half floats and script arrays go through the result helpers, and the values
// that come out are compared exactly. No graphics device is started, and each test builds its own
// values, so the tests do not depend on each other. The pixel cases expect one real or an array of
// four, with the return code telling a converted pixel from an unknown format or a null pointer.
// The array test also follows a string's reference count, since an appended string is shared with
// the array.
TEST(GraphicsResults, SurfacePixelsBecomeValuesByFormat)
{
    struct Case {
        int32_t format;
        std::vector<uint8_t> bytes;
        int32_t answer;
        std::vector<double> values;  // one real, or the array's items
    };
    // Copying the float's bytes gives the pixel its real bit pattern, which the format 10 case
    // expects back as 0.25.
    const float quarter = 0.25f;
    std::vector<uint8_t> r32(4);
    std::memcpy(r32.data(), &quarter, 4);
    // Bytes are read lowest first: 10, 20, 30, 40 are 0A, 14, 1E, 28 in hex and make 0x281E140A.
    const Case cases[] = {
        {6, {10, 20, 30, 40}, 1, {0x281E140A}},
        {11, {0x0F, 0xF0}, 1, {0xFFFF0000u}},  // alpha 15, blue 15
        {11, {0x00, 0x08}, 1, {136}},          // red 8: 8 / 15 * 255 = 136
        {12, {77}, 1, {77}},
        {13, {1, 2}, 1, {0x0201}},
        {9, {0x00, 0x3C}, 1, {1, 0, 0, 0}},
        {10, r32, 1, {0.25, 0, 0, 0}},
        {14, {0x00, 0x3C, 0x00, 0xC0, 0x00, 0x38, 0x01, 0x00}, 1, {1, -2, 0.5, std::ldexp(1.0, -24)}},
        {3, {1, 2, 3, 4}, -1, {0}},  // unknown: real 0
    };
    for (const Case& c : cases) {
        qwl::Value result;
        std::vector<uint8_t> pixel = c.bytes;
        // Zero padding to 16 bytes keeps a read longer than the listed bytes inside the buffer.
        pixel.resize(16, 0);
        EXPECT_EQ(Surface_PixelToValue(result.get(), pixel.data(), c.format), c.answer) << c.format;
        if (c.values.size() == 1) {
            ASSERT_EQ(RValue_Kind(result.get()), VALUE_REAL) << c.format;
            EXPECT_EQ(result->real, c.values[0]) << c.format;
            continue;
        }
        ASSERT_EQ(RValue_Kind(result.get()), VALUE_ARRAY) << c.format;
        ASSERT_EQ(result->arr->m_length, static_cast<int32_t>(c.values.size())) << c.format;
        for (size_t i = 0; i < c.values.size(); ++i)
            EXPECT_EQ(result->arr->m_pItems[i].real, c.values[i]) << c.format << " item " << i;
    }
    qwl::Value none;
    // A null pixel answers 0, apart from the -1 of an unknown format, and the result is still a
    // real.
    EXPECT_EQ(Surface_PixelToValue(none.get(), nullptr, 6), 0);
    EXPECT_EQ(RValue_Kind(none.get()), VALUE_REAL);
}

TEST(GraphicsResults, HalfFloatsConvertExactly)
{
    EXPECT_EQ(Graphics_HalfToFloat(0x3C00), 1.0f);
    EXPECT_EQ(Graphics_HalfToFloat(0x7C00), std::numeric_limits<float>::infinity());
    EXPECT_EQ(Graphics_HalfToFloat(0xFC00), -std::numeric_limits<float>::infinity());
    EXPECT_TRUE(std::isnan(Graphics_HalfToFloat(0x7E00)));
    EXPECT_EQ(Graphics_HalfToFloat(0x0001), std::ldexp(1.0f, -24));  // the smallest subnormal
    EXPECT_EQ(Graphics_HalfToFloat(0x03FF), std::ldexp(1023.0f, -24));
    // The largest finite half: exponent bits 30 less the bias of 15, mantissa 1023, so (1 + 1023 /
    // 1024) * 2^15 = 65504.
    EXPECT_EQ(Graphics_HalfToFloat(0x7BFF), 65504.0f);
    // Negative zero compares equal to zero, so only the sign bit can show that it was kept.
    EXPECT_TRUE(std::signbit(Graphics_HalfToFloat(0x8000)));
}

TEST(GraphicsResults, ArraysAreMeasuredAndAppendedTo)
{
    qwl::Value real(3.0);
    // The answer -1 keeps "no array" apart from an empty array, which measures 0.
    EXPECT_EQ(Graphics_ArrayLength(real.get()), -1);
    qwl::Value empty;
    Graphics_ReturnRealArray(empty.get(), 0);
    EXPECT_EQ(Graphics_ArrayLength(empty.get()), 0);

    qwl::Value text("glyph");
    const int32_t references = text->str->m_refCount;
    Graphics_ArrayPush(empty.get(), text.get());
    Graphics_ArrayPush(empty.get(), real.get());
    ASSERT_EQ(Graphics_ArrayLength(empty.get()), 2);
    EXPECT_EQ(text->str->m_refCount, references + 1);
    EXPECT_EQ(empty->arr->m_pItems[0].str, text->str);
    EXPECT_EQ(empty->arr->m_pItems[1].real, 3.0);

    // Appending to a value that is no array changes nothing.
    Graphics_ArrayPush(real.get(), text.get());
    EXPECT_EQ(real->real, 3.0);
    EXPECT_EQ(text->str->m_refCount, references + 1);

    qwl::Value mixed;
    // Items are given as pairs of a real and a text: a null text makes the item the real,
    // otherwise the text is used and the 0.0 is ignored.
    Graphics_ReturnMixedArray(mixed.get(), 2, 1.5, static_cast<const char*>(nullptr), 0.0, "name");
    ASSERT_EQ(Graphics_ArrayLength(mixed.get()), 2);
    EXPECT_EQ(mixed->arr->m_pItems[0].real, 1.5);
    ASSERT_EQ(RValue_Kind(&mixed->arr->m_pItems[1]), VALUE_STRING);
    EXPECT_STREQ(mixed->arr->m_pItems[1].str->m_pText, "name");
}

}  // namespace

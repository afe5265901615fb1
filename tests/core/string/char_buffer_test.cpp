// The growable text buffer: its growth rule and appending value texts.
#include <gtest/gtest.h>

#include <string>

#include "runner/core/string/char_buffer.h"
#include "tests/core/value/operator_test_support.h"

namespace char_buffer_test {

using namespace operator_test;

TEST(CharBuffer, GrowsByHalfAgain)
{
    struct Step {
        int32_t reserve;
        int32_t appended;  // bytes written after the reservation
        int32_t capacity;  // capacity after the reservation
    } steps[] = {
        {10, 10, 15},   // no data: n * 3 / 2
        {4, 0, 15},     // 4 more fit beside 10 and the terminator
        {5, 5, 22},     // capacity * 3 / 2 covers length + n = 15
        {100, 0, 172},  // (length + n) * 3 / 2 when capacity * 3 / 2 falls short
    };
    CharBuffer buffer;
    for (const Step& step : steps) {
        char* end = CharBuffer_Reserve(&buffer, step.reserve);
        EXPECT_EQ(end, buffer.data + buffer.length);
        EXPECT_EQ(buffer.capacity, step.capacity) << "reserve " << step.reserve;
        for (int32_t i = 0; i < step.appended; ++i) end[i] = static_cast<char>('a' + i);
        buffer.length += step.appended;
        buffer.data[buffer.length] = '\0';
    }
    EXPECT_STREQ(buffer.data, "abcdefghijabcde");

    CharBuffer_Free(&buffer);
    EXPECT_EQ(buffer.capacity, 0);
    EXPECT_EQ(buffer.data, nullptr);

    // One byte of text still gets room for its terminator.
    CharBuffer_Reserve(&buffer, 1);
    EXPECT_GE(buffer.capacity, 2);
}

TEST(CharBuffer, AppendsValueTexts)
{
    CharBuffer buffer;
    CharBuffer_AppendText(&buffer, "x=");
    CharBuffer_AppendValue(&buffer, Real(1.5).get());
    CharBuffer_AppendText(&buffer, ", s=");
    CharBuffer_AppendValue(&buffer, Str("ab").get());
    CharBuffer_AppendText(&buffer, ", i=");
    CharBuffer_AppendValue(&buffer, Int64(-7).get());
    CharBuffer_AppendText(&buffer, ", u=");
    CharBuffer_AppendValue(&buffer, Undefined().get());
    EXPECT_EQ(std::string(buffer.data), "x=1.50, s=ab, i=-7, u=undefined");
    EXPECT_EQ(buffer.length, 31);
}

}  // namespace char_buffer_test

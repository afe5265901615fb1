// Text tests run with the font built-ins and the text built-ins in the
// table, the text state reset, and the built-in font current: it advances
// every character by the same amount, which makes widths easy to foresee.
#pragma once

#include <string>
#include <vector>

#include "runner/core/string/utf8.h"
#include "runner/draw/font/font.h"
#include "runner/draw/text/text.h"
#include "runner/draw/text/text_state.h"
#include "tests/draw/font/font_test_support.h"

namespace text_test {

class TextFixture : public font_test::FontFixture {
protected:
    void SetUp() override
    {
        FontFixture::SetUp();
        Font_FreeBuiltin();  // its page belongs to an earlier test
        GR_Text_ResetState();
    }
    void TearDown() override
    {
        GR_Text_ResetState();
        Font_FreeBuiltin();
        FontFixture::TearDown();
    }

    // The built-in font's advance, the same for every character.
    static int32_t Advance() { return Font_GetBuiltin()->GetCharWidth('a'); }
    static int32_t LineHeight() { return Font_GetBuiltin()->GetLineHeight(); }
};

// The lines of a list as UTF-8.
inline std::vector<std::string> LinesOf(const TextLineList& lines)
{
    std::vector<std::string> texts;
    for (int32_t i = 0; i < lines.Count(); ++i) {
        std::string text;
        for (const uint32_t* c = lines[i].text; *c != 0; ++c) {
            char bytes[5] = {};
            char* cursor = bytes;
            UTF8_Encode(&cursor, *c);
            text.append(bytes, static_cast<size_t>(cursor - bytes));
        }
        texts.push_back(text);
    }
    return texts;
}

}  // namespace text_test

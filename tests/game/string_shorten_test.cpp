// string_shorten as the panes use it: 42 units a character, "..." after a cut.
#include "game/names/routines.h"
#include "tests/game/game_script_fixture.h"

namespace string_shorten_test {

using game_test::GameScripts;

TEST_F(GameScripts, StringShortenCutsAtFortyTwoUnitsACharacter)
{
    const struct {
        const char* text;
        double width;
        const char* expected;
    } kCases[] = {
        // The System pane's labels at fw = 1500: width C - 18 = 232.
        {"Execute", 232, "Execu..."},
        {"Reset EIP", 232, "Reset..."},
        {"Step", 232, "Step"},
        {"STOP", 232, "STOP"},
        {"Hello, World!", 500, "Hello, Worl..."},
        {"", 0, ""},
        {"A", 0, "..."},
        // 12 x 42 = 504 exceeds 500, 11 x 42 = 462 does not; 420 is not above 420.
        {"ABCDEFGHIJKL", 500, "ABCDEFGHIJK..."},
        {"ABCDEFGHIJ", 420, "ABCDEFGHIJ"},
        {"ABCDEFGHIJ", 41, "..."},
        // A negative limit empties the text and stops there.
        {"ABC", -1, "..."},
        {"", -100, ""},
        // Characters, not bytes: two of them fit in 84.
        {"\xC3\xA9\xC3\xA9\xC3\xA9", 84, "\xC3\xA9\xC3\xA9..."},
    };
    for (const auto& c : kCases) {
        qwl::Value result = Run(game::qwl_Script_string_shorten, c.text, c.width);
        EXPECT_STREQ(RValue_GetStringOrEmpty(result.get()), c.expected) << c.text << " " << c.width;
    }
    // Without a limit the text comes back as it is.
    qwl::Value alone = Run(game::qwl_Script_string_shorten, "A long file name");
    EXPECT_STREQ(RValue_GetStringOrEmpty(alone.get()), "A long file name");
}

}  // namespace string_shorten_test

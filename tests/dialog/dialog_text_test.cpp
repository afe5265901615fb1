// The dialog texts: the prompt's line count, the default text's cut, the
// number an answer reads as, the login's status, and the answer file.
#include <gtest/gtest.h>

#include <string>

#include "runner/dialog/dialog.h"
#include "runner/dialog/dialog_text.h"

namespace dialog_text_test {

// A font of 6-pixel characters and 10-pixel lines wrapping at the width.
int32_t Measure(const char* text, int32_t width)
{
    const auto length = static_cast<int32_t>(std::string(text).size());
    const int32_t perLine = width / 6;
    return 10 * ((length + perLine - 1) / perLine);
}

TEST(DialogText, APromptGetsItsPiecesLines)
{
    struct Case {
        const char* prompt;
        int32_t lines;
    };
    const Case cases[] = {
        {"", 0},
        {"Hello", 2},                      // one wrapped line, and one more
        {"a\nb", 3},                       // the first piece 1, the last 2
        {"a\n", 1},                        // ends with its line feed
        {"a\n\nb", 4},                     // an empty line counts
        {"xxxxxxxxxxxxxxxxxxxxxxxxx", 3},  // 25 characters wrap to two lines at 120 pixels
    };
    for (const Case& c : cases) EXPECT_EQ(Dialog_CountPromptLines(c.prompt, 120, 10, Measure), c.lines) << c.prompt;
}

TEST(DialogText, TheDefaultTextIsCutWithoutSplittingACharacter)
{
    EXPECT_EQ(Dialog_CutDefault(nullptr), "");
    EXPECT_EQ(Dialog_CutDefault(std::string(8193, 'a').c_str()).size(), 8193u);
    EXPECT_EQ(Dialog_CutDefault(std::string(9000, 'a').c_str()).size(), 8193u);
    // A two-byte character across the limit is left out whole.
    const std::string straddling = std::string(8192, 'a') + "\xC3\xA9" + "b";
    EXPECT_EQ(Dialog_CutDefault(straddling.c_str()), std::string(8192, 'a'));
}

TEST(DialogText, AnswersReadAsNumbersAndLoginsAsStatus)
{
    EXPECT_EQ(Dialog_ReadNumber("12abc"), 12.0);
    EXPECT_EQ(Dialog_ReadNumber("1"), 1.0);
    EXPECT_EQ(Dialog_ReadNumber("-2.5e1x"), -25.0);
    EXPECT_EQ(Dialog_ReadNumber("abc"), 0.0);
    EXPECT_EQ(Dialog_ReadNumber(""), 0.0);
    EXPECT_EQ(Dialog_LoginStatus(true, "ab"), 3);
    EXPECT_EQ(Dialog_LoginStatus(true, ""), 0);
    EXPECT_EQ(Dialog_LoginStatus(false, "ab"), 0);
    EXPECT_EQ(Dialog_Utf16Units("a\xC3\xA9\xF0\x9F\x98\x80"), 4);  // a, e-acute, and a pair for U+1F600
}

TEST(DialogText, AnAnswerFileGivesOneAnswerALine)
{
    std::deque<DialogAnswer> answers;
    std::string error;
    ASSERT_TRUE(
        Dialog_ParseAnswers("# a comment\nok Ada\n\ncancel\r\nyes\nno\nok bob\tsecret # kept\n", &answers, &error))
        << error;
    ASSERT_EQ(answers.size(), 5u);
    EXPECT_TRUE(answers[0].confirmed);
    EXPECT_EQ(answers[0].text, "Ada");
    EXPECT_FALSE(answers[1].confirmed);
    EXPECT_TRUE(answers[2].confirmed);
    EXPECT_EQ(answers[2].text, "");
    EXPECT_FALSE(answers[3].confirmed);
    EXPECT_EQ(answers[4].text, "bob");
    EXPECT_EQ(answers[4].password, "secret # kept");

    for (const char* bad : {"maybe\n", "cancel now\n", "OK\n"}) {
        error.clear();
        EXPECT_FALSE(Dialog_ParseAnswers(bad, &answers, &error)) << bad;
        EXPECT_NE(error.find("line 1"), std::string::npos) << error;
    }
}

}  // namespace dialog_text_test

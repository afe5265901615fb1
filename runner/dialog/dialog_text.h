// The texts of a dialog: the default text as the edit takes it, the edit's
// limit, how many lines a prompt is given, the login's joined answer and the
// number a text reads as.
#pragma once

#include <cstdint>
#include <string>

// The longest default text an edit takes, in bytes.
constexpr size_t DIALOG_DEFAULT_TEXT_MAX = 8193;
// The most UTF-16 units an edit holds.
constexpr int32_t DIALOG_EDIT_UNITS_MAX = 4096;

// At most DIALOG_DEFAULT_TEXT_MAX bytes of the text, never splitting a
// character; null gives "".
std::string Dialog_CutDefault(const char* text);
// The UTF-16 units the UTF-8 text takes (a character above U+FFFF takes two).
int32_t Dialog_Utf16Units(const std::string& text);

// The height of a piece of text wrapped at a width, as the prompt's font measures it.
using DialogMeasureFn = int32_t (*)(const char* text, int32_t width);
// The lines a prompt is fitted to. It is cut into pieces that each end
// just after a line feed, the last one at the end of the text: a piece that
// ends with a line feed counts one line, a last piece without one counts
// one more than its wrapped height in whole lines. "" counts 0.
int32_t Dialog_CountPromptLines(const char* prompt, int32_t width, int32_t lineHeight, DialogMeasureFn measure);

// A login's answer: the user name, "#" and the password; the user name's
// length in bytes tells the two apart again.
std::string Dialog_JoinLogin(const std::string& user, const std::string& password);
// The status of a login: the user name's length + 1, or 0 when cancelled
// or the user name is empty.
int32_t Dialog_LoginStatus(bool confirmed, const std::string& user);

// The leading number of a text, as C's atof reads it; 0 when there is none.
double Dialog_ReadNumber(const char* text);

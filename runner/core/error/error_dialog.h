// The "Code Error" dialog and the plain message box.
#pragma once

#include <cstdint>

// What the dialog shows: made zero-filled at start-up, filled for each dialog.
struct ErrorFormRecord {
    char* text;  // the laid-out text; null once cleared
    bool allowIgnore;
};
extern ErrorFormRecord g_ErrorForm;
// The start-up step "Create Error Form": an empty record.
void ErrorForm_Init();

// Button ids of the dialog.
constexpr int32_t ERROR_DIALOG_ABORT = 3;
constexpr int32_t ERROR_DIALOG_IGNORE = 4;
constexpr int32_t ERROR_DIALOG_COPY = 1063;
constexpr int32_t ERROR_DIALOG_CLEAR = 1064;

// The dialog's text: a row of 43 underscores between CR LF pairs, then the
// text with every line break (CR LF, LF CR, CR CR or LF LF counting as one)
// written as CR LF and every tab as 7 spaces; at most 2 * length + 255
// characters. The caller frees it with MM_Free.
char* ErrorDialog_LayoutText(const char* text);

// Lays out the text and runs the dialog until Abort or Ignore; true for Abort.
// A dialog that cannot be shown counts as Abort.
bool Error_ShowDialog(const char* text, bool allowIgnore);

// A modal box with an OK button, titled with the window caption; 1 for OK,
// 0 when no box could be shown.
int32_t Win_ShowMessage(const char* text);

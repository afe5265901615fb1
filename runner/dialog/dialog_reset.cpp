/*
 * Calls the query and form resets, then drops the frame observer pointer.
 */
#include "runner/dialog/dialog_reset.h"

#include "runner/dialog/dialog.h"
#include "runner/dialog/dialog_in_window.h"
#include "runner/dialog/input_query.h"

void Dialog_Reset()
{
    InputQuery_Reset();
    Dialog_ResetForms();
    g_DialogFrameObserver = nullptr;
}

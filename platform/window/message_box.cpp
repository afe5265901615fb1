/*
 * Keeps the current form, where null stands for the SDL form.
 */
#include "platform/window/message_box.h"

namespace {
MessageBoxForm* s_form = nullptr;
}  // namespace

MessageBoxForm* MessageBox_Form() { return s_form != nullptr ? s_form : MessageBox_SdlForm(); }

void MessageBox_SetForm(MessageBoxForm* form) { s_form = form; }

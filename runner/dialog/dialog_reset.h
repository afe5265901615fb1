// Puts the dialogs back as a fresh process has them.
#pragma once

// No queued dialog, none up, no form chosen and no answer file.
void Dialog_Reset();

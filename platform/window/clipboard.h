// The system clipboard as UTF-8 text, over SDL. Every clipboard use of the
// runner goes through here.
#pragma once

#include <string>

// False when there is no clipboard (no video) or it refused the text. An
// empty text empties the clipboard.
bool Clipboard_SetText(const char* text);
// The clipboard's text; empty when it holds none.
std::string Clipboard_GetText();
bool Clipboard_HasText();

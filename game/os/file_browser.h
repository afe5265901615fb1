// The OS pane's file browser: the program files of "myprograms" in columns
// of 16, searched on every frame, a press loading one.
#pragma once

#include <cstdint>

#include "game/os/os_panes.h"

namespace game {

// Where the index-th name goes in a pane at (paneX, paneY): its text's
// corner and its hit box (70 high on a pitch of 64, so neighbours overlap).
struct BrowserSlot {
    double textX, textY;
    double hitX1, hitY1, hitX2, hitY2;
};
BrowserSlot FileBrowser_Slot(int32_t index, double paneX, double paneY);

// pane_open 1, after the header: every name, white and whole under the
// pointer, else shortened; a press loads the file and closes the pane.
void OsPane_FileBrowser(CInstance* self, CInstance* other, const OsPaneArea& area);

}  // namespace game

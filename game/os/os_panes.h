// The OS pane's branches that follow the shared frame and header of its Draw
// GUI event: each draws its pane inside the pane's rectangle and handles the
// presses on it.
#pragma once

class CInstance;

namespace game {

// The pane's rectangle (width already recomputed for this frame), the mouse in
// GUI pixels and whether the left button was pressed in this frame.
struct OsPaneArea {
    double x, y, w, h;
    double mouseX, mouseY;
    bool pressed;
};

// pane_open 2: macro name, first and last address, Total Length, Generate.
void OsPane_MacroMaker(CInstance* self, CInstance* other, const OsPaneArea& area);
// pane_open 3: the first page of macro files; a press imports one.
void OsPane_MyMacros(CInstance* self, CInstance* other, const OsPaneArea& area);
// pane_open 4: both versions and the "Get it now!" button.
void OsPane_UpdateNotice(CInstance* self, CInstance* other, const OsPaneArea& area);

}  // namespace game

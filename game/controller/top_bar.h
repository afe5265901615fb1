// The controller's Draw GUI: the top bar with its buttons, the "Computer"
// tab, the status line with the volume slider, the load warning and the heat
// level that throttles the game's effects.
#pragma once

#include <cstdint>

class CInstance;

namespace game {

// The effects throttle for a measured frame rate: 4 below 30, 3 below 60,
// 2 below 120, 1 below 240, else 0.
double HeatLevel(double fpsReal);
// The speaker's frame: 0 muted, else ceil(4 vol), 1 to 4.
double SpeakerFrame(double vol);
// The volume for the pointer at GUI x `mouseX` with the code pane's edge at
// `frameX`: the track from frameX - 390 to frameX - 100 maps onto 0..1.
double VolumeAt(double mouseX, double frameX);
// The load warning's frame for `others` active instances besides the RAM
// blocks: -1 (none) up to 250, then 0 to 3 at 500, 1000 and 2000.
double LoadWarningFrame(double others);
// "Open": the file browser (1) from any other page, closed (0) from it.
double OpenToggled(double paneOpen);

// The parts of the event, in the order it runs them. TopBar answers whether
// the pointer is over the "Computer" tab.
bool ConGui_TopBar(CInstance* self, CInstance* other, double mouseX, double mouseY);
void ConGui_StatusTexts(CInstance* self, CInstance* other);
void ConGui_Buttons(CInstance* self, CInstance* other, double mouseX, double mouseY, bool overTab);
void ConGui_VolumeAndHeat(CInstance* self, CInstance* other, double mouseX, double mouseY);

// "New" after the player agreed: the blocks and labels go, the grid is
// emptied, the control unit shows no block, the prefetch queue is empty and
// the program has no name.
void ConGui_NewProgram(CInstance* self, CInstance* other);

}  // namespace game

// The System pane's Speed slider: the pointer's place across the box sets
// the controller's `interval`, and the level bar shows it back.
#pragma once

namespace game {

// `interval` for the pointer at GUI x `mouseX` over a box that starts at 32
// and is frameWidth / 3 wide: 100 at the left edge, 1 at the right edge.
double SpeedSliderInterval(double mouseX, double frameWidth);
// The level bar's L, 1 to 100, for an `interval`.
double SpeedLevel(double interval);

}  // namespace game

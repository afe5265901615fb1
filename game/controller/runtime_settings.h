// The "Custom Runtime" pane: one slider that picks the processor's steps per
// frame from nineteen fixed values.
#pragma once

namespace game {

// The slider's position, 0 to 1, for the pointer at GUI x `mouseX` with the
// pane's left edge at `paneX`: the knob is held 50 units left of its centre.
double RuntimeSliderPosition(double mouseX, double paneX);
// stepsperframe for a slider position: 1 up to 1000 in eighteen bands of
// 0.05 from 0.1, and 9999 from 0.95 (each bound within the comparison
// tolerance counts as reached).
double StepsPerFrameAt(double position);
// The knob's left edge for a position, with the pane's left edge at `paneX`.
double RuntimeKnobX(double position, double paneX);

}  // namespace game

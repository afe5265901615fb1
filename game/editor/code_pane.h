// What the code pane's events compute that other code and tests read.
#pragma once

namespace game {

// The scale of the pane's headings: frame_width / 1500 above 1024, else 0.5,
// kept within 0.5 to 1.5.
double BlocksFrame_TextScale(double frameWidth);

}  // namespace game

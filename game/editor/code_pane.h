// What the code pane's events compute that other code and tests read.
#pragma once

namespace game {

// The last step of the code pane's Draw GUI. The pane reads
// mouse_is_over_modrm in its Step and its Draw GUI, and both run before the
// ModR/M editors' Draw GUI of the same frame: so the flag holds what the open
// editors found in the previous frame. Here, once the pane has read it, it
// is cleared for the editors drawn after the pane to set again.
void ModrmEditors_LatchMouseOver();

// The scale of the pane's headings: frame_width / 1500 above 1024, else 0.5,
// kept within 0.5 to 1.5.
double BlocksFrame_TextScale(double frameWidth);

}  // namespace game

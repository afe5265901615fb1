// What the preloader's events share with the game's other code.
#pragma once

class CInstance;

namespace game {

// programdata["LaptopMode"] read as a boolean: "true" and "false" in any
// case, or a number (true above 0.5); absent or anything else reads false.
bool Preloader_LaptopMode(CInstance* self, CInstance* other);

}  // namespace game

// Corvellan's sprites, drawn in code: small white or coloured symbols that
// the game tints and scales as it draws them.
#pragma once

#include <optional>
#include <vector>

#include "tools/gamedata/game_description.h"

namespace corvellan {

// Slots 0 to 8; slot 5 is empty.
std::vector<std::optional<gamedata::SpriteDescription>> Sprites();

}  // namespace corvellan

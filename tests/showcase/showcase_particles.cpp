#include "tests/showcase/showcase_game.h"
namespace showcase {
void AddParticlesArea(ShowcaseBuilder&) {}
}  // namespace showcase

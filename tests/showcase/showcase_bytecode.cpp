#include "tests/showcase/showcase_game.h"
namespace showcase {
void AddBytecodeArea(ShowcaseBuilder&) {}
}  // namespace showcase

// Later work: the camera and panel selection of the workspace. Until it is
// built the view stays where the controller's Create event put it and no
// panel is selected.
#include "game/controller/controller.h"
#include "runner/core/error/stack_trace.h"

namespace game {

void ConStep_CameraAndSelection(CInstance*, CInstance*) {}

}  // namespace game

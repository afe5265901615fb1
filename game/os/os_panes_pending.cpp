// The OS panes whose content arrives with the macro panes and the update
// notice: until then a pane shows its frame and header only.
#include "game/os/os_panes.h"

namespace game {

void OsPane_UpdateNotice(CInstance*, CInstance*, const OsPaneArea&) {}

}  // namespace game

// The game's compiled code is not linked in yet: the runner gets an empty link record.
#include "game/link_record.h"

const GameLinkRecord* Game_LinkRecord() { return nullptr; }

// The built-ins of the game function group whose handlers read their
// arguments and call an instance command: creating, changing, destroying,
// finding and counting instances, the room order and the end of the game.
#pragma once

// Registers them in the group's order (a subset of the group's rows; the
// group's registration list places them among the others).
void InstanceCommands_RegisterBuiltins();

// The built-in registry: every built-in function game code can call, by
// group, in the order that gives the built-in table its indexes. Compiled
// game code calls built-ins by index, so a row never moves: add new rows in
// the place their group's table leaves for them, never between old ones.
//
// To find a built-in from its name, search runner/bindings/builtins_*.cpp:
// its row names the handler, which the handler's area declares in its header.
#pragma once

// The camera and view rows, which start-up registers before anything else.
void BuiltinRegistry_RegisterStartRows();
// Every group from "HighScore.." to "Multiplayer..", writing each group's
// label to the start-up console as it goes.
void BuiltinRegistry_RegisterGroups();

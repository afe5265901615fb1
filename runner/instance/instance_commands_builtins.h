// The built-ins of the game function group that call the instance commands.
#pragma once

// Registers them in the group's order.
void InstanceCommands_RegisterBuiltins();

// Connects the bytecode machine to the layers above it (start-up, once).
#pragma once

void Runner_InstallBytecodeHooks();

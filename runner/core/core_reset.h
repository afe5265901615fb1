// Puts the core's run-time state back as a fresh process has it.
#pragma once

// The error flags and settings, the consoles, the random generator, the array copy rules, the
// event being run, the collector's requests and the hooks higher layers
// install. Loaded tables and objects are left alone: their owners free them.
void Core_Reset();

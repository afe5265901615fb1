// Puts the input state back as a fresh process has it.
#pragma once

struct InputState;

// Keys, buttons, pointers, touch contacts and typed text all up, the key map
// the identity and the next step the first; no gamepads, slots or mappings.
void Input_Reset();

// The input state a fresh process starts with.
InputState Input_FreshState();

// Puts the asynchronous events' state back as a fresh process has it.
#pragma once

// No asynchronous event posted or being dispatched.
void Events_Reset();

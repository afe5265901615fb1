// Puts the services' run-time state back as a fresh process has it.
#pragma once

// No asynchronous event posted or being dispatched.
void Services_Reset();

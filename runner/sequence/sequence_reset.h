#pragma once

// Puts the sequence subsystem back to a fresh process's state: empty tables,
// track map and path stack, the change counter at 1 and track ids from 0.
void Sequence_Reset();

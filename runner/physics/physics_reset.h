// Puts the physics tables back to a fresh process's: no fixture definitions
// or joints, and the next of each gets id 1.
#pragma once

void Physics_Reset();

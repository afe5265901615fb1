#pragma once

// Puts the sprite and background tables' run-time state back as at start-up.
void Assets_Reset();

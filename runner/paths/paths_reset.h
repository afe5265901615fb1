#pragma once

// Empties the path table and frees every motion-planning grid.
void Paths_Reset();

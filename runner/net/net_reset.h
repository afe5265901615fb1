#pragma once

// Puts networking back to its state at start: running HTTP requests are
// stopped and their threads joined.
void Net_Reset();

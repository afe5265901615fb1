#pragma once

// Puts networking back to its state at start: running HTTP requests are
// stopped and their threads joined, every socket and server is freed and the
// network settings take their defaults.
void Net_Reset();

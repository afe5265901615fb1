// Networking as the step sees it: one update per step, before the timelines.
#pragma once

// Network_ProcessAll: refreshes the interface set, then services every
// socket and server in the table (connects, handshakes, reads).
void Network_Update();
void Network_ProcessAll();

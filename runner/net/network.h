// Networking as the step sees it: one update per step, before the timelines.
#pragma once

// Network_ProcessAll: refreshes the interface set, then services every
// socket and server in the table (connects, handshakes, reads).
void Network_Update();
void Network_ProcessAll();
// Framed packets a TCP socket sends in a burst go out together: the first
// at once, the others held until this pushes them, at the start of every
// network pass and at the end of every frame, so none waits beyond the
// frame it was sent in (ovSocket::SendPacket).
void Network_PushSends();

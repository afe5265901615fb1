// Networking as the step sees it: one update per step, before the timelines.
// Networking lands in a later wave; until then network_null.cpp does nothing.
#pragma once

void Network_Update();

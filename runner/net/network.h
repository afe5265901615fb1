// Networking as the step sees it: one update per step, before the timelines.
// Networking is still to be built; until then network_null.cpp does nothing.
#pragma once

void Network_Update();

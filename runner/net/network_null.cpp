// Replaced by the later work on networking: until then there is no network to update.
#include "runner/net/network.h"

void Network_Update() {}

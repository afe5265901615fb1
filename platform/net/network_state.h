// Whether the machine is on a network: some interface other than loopback
// is up and running with an address.
#pragma once

bool Network_IsConnected();

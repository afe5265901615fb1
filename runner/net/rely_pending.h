// Reliable datagrams are built later: until then turning them on says so on
// the debug console and fails, and the socket sends plain datagrams.
#pragma once

#include <cstdint>

// Writes "<what>: reliable UDP is not built yet" and answers -1.
int32_t Rely_NotBuilt(const char* what);

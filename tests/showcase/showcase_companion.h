// A fake wallpaper companion for the services area's wallpaper room: it
// listens on 127.0.0.1 at the port the runner looks for it on, takes the
// runner's connection, says "connected", waits for the configuration the
// runner sends, and answers with one update. From a thread of its own.
#pragma once

#include <cstdint>
#include <string>

namespace showcase {

// False when it cannot listen on the port.
bool StartCompanion(uint16_t port, const std::string& update);
// Stops the companion's thread; harmless when none runs.
void StopCompanion();

}  // namespace showcase

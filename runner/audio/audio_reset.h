// Puts the audio library back to its start: no context, no device, nothing
// tracked.
#pragma once

void Audio_Reset();

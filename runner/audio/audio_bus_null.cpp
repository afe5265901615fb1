// Replaced by the audio subsystem's buses, still to be built: until then there is
// no main audio bus.
#include "runner/audio/audio_bus.h"

OVObjectBase* Audio_GetMainBus() { return nullptr; }

// Replaced by W2.14-15's audio buses: until then there is no main audio bus.
#include "runner/audio/audio_bus.h"

OVObjectBase* Audio_GetMainBus() { return nullptr; }

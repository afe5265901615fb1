// The audio buses the rest of the runner reaches.
#pragma once

class OVObjectBase;

// The main audio bus, or null without audio (audio_bus_null.cpp until the
// buses exist).
OVObjectBase* Audio_GetMainBus();

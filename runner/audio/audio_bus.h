// The audio buses the rest of the runner reaches.
#pragma once

class OVObjectBase;

// The main audio bus's script struct, or null without audio.
OVObjectBase* Audio_GetMainBus();

// What sequence playback, built later, does for the object model here.
#pragma once

class CSequenceInstance;

// Stops the sound of every audio entry of the instance and frees its emitter.
void SequenceInstance_ReleaseAudio(CSequenceInstance* instance);

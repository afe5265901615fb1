// The sound services of the sequences' audio tracks (sequence_audio_hooks.cpp).
#pragma once

// Fills the audio tracks' hooks with the audio core's calls, each doing
// nothing (or giving -1 or null) while audio is disabled, as the audio
// built-ins do.
void Runner_InstallSequenceAudioHooks();

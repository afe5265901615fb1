// The layer_sequence_* built-ins and sequence_instance_exists: sequence
// elements made, placed and destroyed by scripts, and the playback of their
// instances (sequence_element_builtins.cpp, sequence_element_playback.cpp).
#pragma once

#include <cstdint>

#include "runner/core/value/value.h"

class CInstance;

// The .cpp files define these functions through macros of their own. The parameter types must stay
// the same there and here: a differing definition would be a new overload, and the function
// declared here would fail to link.
#define SEQUENCE_ELEMENT_BUILTIN(name) \
    void name(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args)

// From here to F_LayerSequenceGetAngle the functions work on the element or its layer, and none
// needs a sequence instance to exist.
SEQUENCE_ELEMENT_BUILTIN(F_LayerSequenceCreate);
SEQUENCE_ELEMENT_BUILTIN(F_LayerSequenceDestroy);
SEQUENCE_ELEMENT_BUILTIN(F_LayerSequenceExists);
SEQUENCE_ELEMENT_BUILTIN(F_LayerSequenceX);
SEQUENCE_ELEMENT_BUILTIN(F_LayerSequenceY);
SEQUENCE_ELEMENT_BUILTIN(F_LayerSequenceXScale);
SEQUENCE_ELEMENT_BUILTIN(F_LayerSequenceYScale);
SEQUENCE_ELEMENT_BUILTIN(F_LayerSequenceAngle);
SEQUENCE_ELEMENT_BUILTIN(F_LayerSequenceGetX);
SEQUENCE_ELEMENT_BUILTIN(F_LayerSequenceGetY);
SEQUENCE_ELEMENT_BUILTIN(F_LayerSequenceGetXScale);
SEQUENCE_ELEMENT_BUILTIN(F_LayerSequenceGetYScale);
SEQUENCE_ELEMENT_BUILTIN(F_LayerSequenceGetAngle);
// From here to F_LayerSequencePlay they go through the element's instance, so they have nothing to
// read or change until there is one.
SEQUENCE_ELEMENT_BUILTIN(F_LayerSequenceGetInstance);
SEQUENCE_ELEMENT_BUILTIN(F_LayerSequenceGetSequence);
SEQUENCE_ELEMENT_BUILTIN(F_LayerSequenceGetLength);
SEQUENCE_ELEMENT_BUILTIN(F_LayerSequenceGetHeadPos);
SEQUENCE_ELEMENT_BUILTIN(F_LayerSequenceHeadPos);
SEQUENCE_ELEMENT_BUILTIN(F_LayerSequenceGetHeadDir);
SEQUENCE_ELEMENT_BUILTIN(F_LayerSequenceHeadDir);
SEQUENCE_ELEMENT_BUILTIN(F_LayerSequenceGetSpeedScale);
SEQUENCE_ELEMENT_BUILTIN(F_LayerSequenceSpeedScale);
SEQUENCE_ELEMENT_BUILTIN(F_LayerSequenceIsPaused);
SEQUENCE_ELEMENT_BUILTIN(F_LayerSequenceIsFinished);
SEQUENCE_ELEMENT_BUILTIN(F_LayerSequencePause);
SEQUENCE_ELEMENT_BUILTIN(F_LayerSequencePlay);
// Takes a sequence index, unlike its neighbours, whose first argument picks an element.
SEQUENCE_ELEMENT_BUILTIN(F_SequenceInstanceExists);

#undef SEQUENCE_ELEMENT_BUILTIN

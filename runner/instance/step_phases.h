// The event phases of a step. Once per frame Run_Update (runner/shell/frame.h)
// runs them in a fixed order and brings the instance lists up to date after
// each (UpdateActiveLists); a pending room change ends the update at once.
//
// Every phase here takes the event serial's value and increments it, then
// passes over instances created during the phase (their creation serial is
// greater than the value taken) and instances that are destroyed, destroy
// pending or deactivated. The next instance of a list is taken before an
// instance's event runs.
#pragma once

#include <cstdint>

class CInstance;

// Begin Step, Step or End Step (EventStepSubtype) of every instance whose
// object has that event.
void HandleStep(int32_t kind);
// One step of every running timeline of the current room's instances.
void HandleTimelines();
// Hands the time that passed since the last step (frameDelta microseconds,
// delta_time) to the time sources.
void HandleTimeSources(int64_t frameDelta);
// Counts down the twelve alarms of the instances whose objects have the
// Alarm event (with code or without) and fires those that reach 0.
void HandleAlarm();
// Outside Room, Intersect Boundary, Outside View and Boundary View.
void HandleOther();

// Applies the pending list changes: activation changes, changes of object,
// changes of depth. Destroyed instances stay until the frame's draw block,
// the resize step or a room start or end removes them.
void UpdateActiveLists();
// Set by a higher layer and run by UpdateActiveLists: the particle systems'
// depth changes of the step, then the audio's step.
extern void (*g_UpdateActiveListsTail)();
extern void (*g_UpdateActiveListsAudioStep)();

// What the timeline step of one instance needs of its timeline: the moments'
// times (whole steps, ascending) and a way to run a moment.
struct TimelineMoments {
    int32_t count;
    int32_t (*timeOf)(void* context, int32_t moment);
    void (*run)(void* context, int32_t moment);
    void* context;
};
// Runs the moments that the instance's timeline passes in this step and moves
// its position on by the timeline speed (looping when the instance says so).
// Nothing for an instance without a path record or a timeline without moments.
void Timeline_StepInstance(CInstance* instance, const TimelineMoments& moments);

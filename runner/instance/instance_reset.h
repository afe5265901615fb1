// Puts the instance layer's run-time state back as a fresh process has it.
#pragma once

// The collision tree dropped and its settings at their defaults, the change
// lists and destroy counts emptied, instance ids and event serials starting
// over, no event being dispatched. For after the test's instances are freed
// (each leaves the collision lists as it goes); object definitions are left
// to their own frees.
void Instance_Reset();

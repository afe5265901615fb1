// One instance in a saved game: its built-in state (flags, object, image,
// motion, box, alarms, path and timeline) and its own variables, as one
// record of typed values. The saved-room code calls these for each
// instance; the physics body, skeleton, sequence links and list places are
// not part of the record.
#pragma once

class CInstance;
class ValueStream;

void Instance_SaveState(CInstance* instance, ValueStream* buffer);
// Reads a record into an instance the caller built. joinLists asks that the
// instance join its object's instance lists (unless the record marks it
// deactivated). The saved visible and solid flags are kept: binding the
// object would otherwise put the object's settings over them.
void Instance_LoadState(CInstance* instance, ValueStream* buffer, bool joinLists);

// The open group's queued entries, shared by the request start and the
// group built-ins.
#pragma once

// Empties the save and load lists; their entries now belong to the caller.
void AsyncGroup_DetachLists();

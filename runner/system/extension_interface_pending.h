// Slots of the extension interface whose routines belong to work still to
// come: each reports on the debug console that it is not built yet and gives 0.
#pragma once

void* ExtInterface_PendingSlot(int slot);

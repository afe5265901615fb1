// Stands in for the runner shell's removal from its pending lists until the
// shell's frame exists; the shell's version also clears the room's copy of
// the activation-change list.
#include "runner/instance/instance.h"
#include "runner/instance/instance_services.h"

void Run_RemoveFromPendingLists(CInstance* instance)
{
    g_ActivationChangeList.Remove(instance);
    g_DepthChangeList.Remove(instance);
    g_RelinkList.Remove(instance);
}

// The run's render states: the set in force once the game is prepared stays
// at the bottom of the state stack, where a game start finds it again, and
// every state is sent to the device again at each frame start, since some
// drawing (the present among it) changes the device behind the manager.
#include "runner/shell/render_states.h"

#include "runner/gfx/state/render_state_manager.h"

void Shell_SaveRenderStates() { g_RenderStateManager.PushStates(); }

void Shell_RestoreRenderStates()
{
    // A start that was not prepared (a test entering a room directly) has
    // nothing saved to go back to: what is in force becomes the saved set.
    if (g_RenderStateManager.StackDepth() > 0) g_RenderStateManager.PopStates(false);
    g_RenderStateManager.PushStates();
}

void Shell_ResetRenderStates()
{
    RenderStateManager& manager = g_RenderStateManager;
    if (manager.StackDepth() == 0) return;
    while (manager.StackDepth() > 1) manager.PopStates(false);
    manager.PopStates(false);
    manager.PushStates();
}

void Shell_ApplyAllRenderStates() { g_RenderStateManager.ApplyAll(); }

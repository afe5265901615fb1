/*
 * Reassigns the core's global flags, settings, hooks and collector requests to fixed starting
 * values. Consoles and random state come instead from copies taken during static initialisation,
 * before a run could redirect or advance them. Nothing is freed here, and the hooks end up empty,
 * so subsystems have to install theirs again after a reset.
 */
#include "runner/core/core_reset.h"

#include "runner/core/array/indexed_access.h"
#include "runner/core/console.h"
#include "runner/core/error/error.h"
#include "runner/core/error/error_context.h"
#include "runner/core/error/error_settings.h"
#include "runner/core/frame_timing.h"
#include "runner/core/gc/gc.h"
#include "runner/core/object/object_base.h"
#include "runner/core/random.h"
#include "runner/core/room_codes.h"
#include "runner/core/run_flags.h"
#include "runner/core/timing.h"
#include "runner/core/value/conversions.h"
#include "runner/core/value/value.h"
#include "runner/core/variable_names.h"

namespace {
// The consoles are constant-initialised, so these copies made at start-up
// hold the ones a fresh process writes to.
tagIConsole* const s_freshDebugConsole = g_DebugConsole;
tagIConsole* const s_freshOutputConsole = g_OutputConsole;
tagIConsole* const s_freshErrorConsole = g_ErrorConsole;

// The generator is constant-initialised, so this copy made at start-up is
// the state a fresh process draws from.
RandomSnapshot FreshRandomState()
{
    RandomSnapshot snapshot;
    Random_GetState(&snapshot);
    return snapshot;
}
const RandomSnapshot s_freshRandom = FreshRandomState();
}  // namespace

void Core_Reset()
{
    g_GameRunning = false;
    g_OptionInAWindow = false;
    g_NewRoomCode = ROOM_CODE_NONE;
    g_ExitCode = 0;
    g_WindowCaption = "";
    g_FrameCounter = 0;
    g_RealFrameRate = 0;

    // With throwing off, Error_Report shows errors instead of raising OVQWLException, until
    // loading sets the flag again.
    g_ErrorsThrow = false;
    g_ErrorPending = false;
    g_ErrorOccurred = false;
    g_ErrorAbortRequested = false;
    g_ErrorSettings = ErrorSettings{};
    g_ErrorShellHooks = ErrorShellHooks{};
    // Without these hooks error texts name objects, rooms and time lines "<undefined>" and report
    // no machine position.
    g_ErrorContextHooks = ErrorContextHooks{};
    g_CurrentEvent = CurrentEventState{};
    g_CreationCodeRoom = -1;
    g_ShaderErrorContext = ShaderErrorContext{};
    g_IndexOutOfRange = IndexOutOfRangeRecord{false, 0, 0};

    // Undoes any redirection made during the run; only the pointers change, not the console
    // objects.
    g_DebugConsole = s_freshDebugConsole;
    g_OutputConsole = s_freshOutputConsole;
    g_ErrorConsole = s_freshErrorConsole;

    g_VariableNamesFromInstanceTable = false;

    g_CurrentArrayOwner = 0;
    g_ArrayCopyOnWrite = true;
    g_MathEpsilon = 0.00001;
    g_DefaultSlotCount = 2;

    g_GCAutomatic = true;
    g_GCRequested = false;
    g_GCNextGeneration = 0;
    g_GCMultithreaded = true;
    g_GCMultithreadedRequested = true;

    // Each reset restores the same snapshot, so the generator starts again from the same state.
    Random_SetState(&s_freshRandom);
    g_RandomSeedLocked = false;

    g_SleepMargin = 10;
    g_ProcessMessagesHook = nullptr;
}

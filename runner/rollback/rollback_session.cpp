/*
 * Puts a plain record in front of a replaceable back end. A start function installs the back end,
 * the calls in between pass straight through to it and return its result, and Close deletes it and
 * zeroes the record. The record owns its back end, so a caller must not delete that object or copy
 * the record and close both copies.
 */
#include "runner/rollback/rollback_session.h"

#include <cstring>

#include "runner/rollback/rollback_backends.h"
#include "runner/rollback/rollback_sync.h"

// Zeroing is valid because the record holds just a pointer and integers. A back end still attached
// would be dropped without being deleted, so Close deletes it first.
void RollbackSession_Init(RollbackSession* session) { memset(session, 0, sizeof *session); }

int32_t RollbackSession_Poll(RollbackSession* session)
{
    if (session->backend == nullptr) return ROLLBACK_NO_SESSION;
    const int32_t result = session->backend->Poll();
    // The info is refreshed whatever Poll returned; a back end that does not override
    // FillSessionInfo leaves it as it was.
    session->backend->FillSessionInfo(&session->info);
    return result;
}

// The return leaves the function that uses the macro, so that function must return int32_t and
// have a parameter named session.
#define ROLLBACK_FORWARD(call) \
    do { \
        if (session->backend == nullptr) return ROLLBACK_NO_SESSION; \
        return session->backend->call; \
    } while (false)

int32_t RollbackSession_AddPlayer(RollbackSession* session, const RollbackPlayer* player, int32_t* handle)
{
    ROLLBACK_FORWARD(AddPlayer(player, handle));
}

int32_t RollbackSession_SubmitLocalInput(RollbackSession* session, int32_t handle, const uint8_t* bytes, int32_t size)
{
    ROLLBACK_FORWARD(SubmitLocalInput(handle, bytes, size));
}

int32_t RollbackSession_GetFrameInputs(RollbackSession* session, uint8_t* out, int32_t size, int32_t* disconnectFlags)
{
    ROLLBACK_FORWARD(GetFrameInputs(out, size, disconnectFlags));
}

int32_t RollbackSession_AdvanceFrame(RollbackSession* session) { ROLLBACK_FORWARD(AdvanceFrame()); }
// Neither back end started below overrides this, so both answer ROLLBACK_UNSUPPORTED.
int32_t RollbackSession_SetInputDelay(RollbackSession* session, int32_t frames) { ROLLBACK_FORWARD(SetInputDelay(frames)); }

int32_t RollbackSession_SetRandomRemoteInput(RollbackSession* session, bool random)
{
    ROLLBACK_FORWARD(SetRandomRemoteInput(random));
}

int32_t RollbackSession_MarkSyncFrame(RollbackSession* session, int32_t fromFrameStep)
{
    ROLLBACK_FORWARD(MarkSyncFrame(fromFrameStep));
}

int32_t RollbackSession_RequestStart(RollbackSession* session) { ROLLBACK_FORWARD(RequestStart()); }

int32_t RollbackSession_SendPlayerPrefsFor(RollbackSession* session, const uint8_t* bytes, uint32_t size, uint32_t player)
{
    // The sync test accepts this, while the single-player back end answers ROLLBACK_UNSUPPORTED.
    ROLLBACK_FORWARD(SendPlayerPrefsFor(bytes, size, player));
}

int32_t RollbackSession_SendPlayerPrefs(RollbackSession* session, const uint8_t* bytes, uint32_t size)
{
    ROLLBACK_FORWARD(SendPlayerPrefs(bytes, size));
}

int32_t RollbackSession_SetExtraLatency(RollbackSession* session, int32_t frames) { ROLLBACK_FORWARD(SetExtraLatency(frames)); }

int32_t RollbackSession_GetConfirmedFrame(RollbackSession* session)
{
    // The macro does not fit here: its ROLLBACK_NO_SESSION is 1, which would read as frame 1.
    if (session->backend == nullptr) return -1;
    return session->backend->GetConfirmedFrame();
}

#undef ROLLBACK_FORWARD

namespace {

void ReplaceBackend(RollbackSession* session, Backend* backend)
{
    // The new back end is in place before the old one is deleted, so the session does not point at
    // an object under destruction. A null previous is fine, as deleting null does nothing.
    Backend* previous = session->backend;
    session->backend = backend;
    delete previous;
}

}  // namespace

int32_t RollbackSession_StartSinglePlayer(RollbackSession* session, SessionListener* listener, uint8_t manualStart,
                                          uint8_t usePreferences)
{
    ReplaceBackend(session, new SinglePlayerBackend(listener, manualStart != 0, usePreferences != 0));
    return ROLLBACK_OK;
}

int32_t RollbackSession_StartSyncTest(RollbackSession* session, SessionListener* listener, const char*,
                                      int32_t playerCount, int32_t inputSize, uint8_t manualStart,
                                      uint8_t usePreferences)
{
    // A size the input records cannot hold ends at their own assertion.
    if (playerCount < 1) return ROLLBACK_INVALID_REQUEST;
    // The count was checked first because the constructor casts it to size_t, where -1 would
    // become a huge vector size.
    ReplaceBackend(session,
                   new SyncTestBackend(listener, playerCount, inputSize, manualStart != 0, usePreferences != 0));
    return ROLLBACK_OK;
}

void RollbackSession_Close(RollbackSession* session)
{
    // Init then nulls the pointer, so closing twice does no harm. The record itself stays with the
    // caller to free.
    delete session->backend;
    RollbackSession_Init(session);
}

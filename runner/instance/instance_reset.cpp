/*
 * Puts the instance layer's globals back to their starting values, empties its pending lists and
 * drops the collision tree and the timelines, without walking the instances themselves.
 */
#include "runner/instance/instance_reset.h"

#include "runner/instance/collision/collision_tree.h"
#include "runner/instance/events/event_dispatch.h"
#include "runner/instance/events/timeline.h"
#include "runner/instance/instance.h"
#include "runner/instance/instance_bbox.h"
#include "runner/instance/instance_commands.h"
#include "runner/instance/instance_trail.h"
#include "runner/instance/instance_world.h"
#include "runner/instance/motion/motion_planning.h"

void Instance_Reset()
{
    g_CurrentRoomIndex = 0;
    g_TransitionKind = 0;
    CollisionTree_Drop();
    g_CollisionAllObjects = false;
    Event_SetCurrentDataMap(-1);
    g_CollisionExcludeMask = COLLISION_EXCLUDE_DEFAULT;
    g_OptionIntegerBoundingBoxes = false;
    g_PotentialSettings = PotentialSettings{};

    g_ActivationChangeList.Clear();
    g_RelinkList.Clear();
    g_DepthChangeList.Clear();
    g_ActiveSnapshotChanged = false;
    g_DeactivatedSnapshotChanged = false;
    g_DestroyedInstanceCount = 0;
    g_PendingDestroyCount = 0;

    // Instance_NextId adds one before it returns, so starting one below makes the next id exactly
    // INSTANCE_FIRST_ID. The id table is not emptied here; InstanceIdMap_Purge does that.
    g_LastInstanceId = INSTANCE_FIRST_ID - 1;
    g_EventSerial = 0;
    g_EventDispatchDepth = 0;
    g_ArgumentRelative = false;
    g_ActiveListTrail.Clear();
    TimeLine_FreeAll();
}

// The instance lists of the running room, and the instance layer's pointer to it.
#include "runner/instance/instance_world.h"

#include "runner/instance/instance.h"

CInstanceWorld* g_RunWorld = nullptr;
int32_t g_CurrentRoomIndex = 0;
int32_t g_TransitionKind = 0;

// The instance must not be linked in a list already, as both its links are overwritten. In an
// empty list it becomes first and last.
void RoomInstanceList::Append(CInstance* instance)
{
    instance->m_pNext = nullptr;
    instance->m_pPrevious = last;
    (last != nullptr ? last->m_pNext : first) = instance;
    last = instance;
    ++count;
}

// The instance must be in this list, which is not checked. A null link means that end of the list
// moves: removing the only member sets first and last to null and count from 1 to 0.
void RoomInstanceList::Remove(CInstance* instance)
{
    (instance->m_pPrevious != nullptr ? instance->m_pPrevious->m_pNext : first) = instance->m_pNext;
    (instance->m_pNext != nullptr ? instance->m_pNext->m_pPrevious : last) = instance->m_pPrevious;
    instance->m_pNext = nullptr;
    instance->m_pPrevious = nullptr;
    --count;
}

void RoomInstanceList::Prepend(CInstance* instance)
{
    instance->m_pPrevious = nullptr;
    instance->m_pNext = first;
    (first != nullptr ? first->m_pPrevious : last) = instance;
    first = instance;
    ++count;
}

// Walks from the first member, so the cost grows with the list.
bool RoomInstanceList::Contains(const CInstance* instance) const
{
    for (const CInstance* member = first; member != nullptr; member = member->m_pNext)
        if (member == instance) return true;
    return false;
}

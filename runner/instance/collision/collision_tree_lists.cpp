// The update and candidate lists of the collision index. Their links live in
// the instances, so joining, leaving and moving to the front allocate nothing.
#include <cstddef>

#include "runner/instance/collision/collision_tree.h"

// CInstance has virtual functions, so offsetof on it is only conditionally
// supported; GCC and Clang give the fixed offset of a member of a class
// without virtual bases.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
CollisionInstanceList g_CollisionUpdateList(offsetof(CInstance, m_updateLink));
CollisionInstanceList g_CollisionCandidateList(offsetof(CInstance, m_candidateLink));
#pragma GCC diagnostic pop

CollisionInstanceList::CollisionInstanceList(size_t linkOffset) : m_linkOffset(linkOffset)
{
    m_head.next = &m_head;
    m_head.previous = &m_head;
    m_head.owningList = this;
}

InstanceListLink* CollisionInstanceList::LinkOf(const CInstance* instance) const
{
    return reinterpret_cast<InstanceListLink*>(reinterpret_cast<char*>(const_cast<CInstance*>(instance)) +
                                               m_linkOffset);
}

CInstance* CollisionInstanceList::InstanceOf(const InstanceListLink* link) const
{
    return reinterpret_cast<CInstance*>(reinterpret_cast<char*>(const_cast<InstanceListLink*>(link)) - m_linkOffset);
}

bool CollisionInstanceList::Contains(const CInstance* instance) const { return LinkOf(instance)->owningList == this; }

// The instance must be in no list of this kind.
void CollisionInstanceList::InsertAfter(InstanceListLink* position, CInstance* instance)
{
    InstanceListLink* link = LinkOf(instance);
    link->previous = position;
    link->next = position->next;
    position->next->previous = link;
    position->next = link;
    link->owningList = this;
    ++m_count;
}

void CollisionInstanceList::PushFront(CInstance* instance)
{
    Remove(instance);
    InsertAfter(&m_head, instance);
}

void CollisionInstanceList::PushBack(CInstance* instance)
{
    Remove(instance);
    InsertAfter(m_head.previous, instance);
}

void CollisionInstanceList::Remove(CInstance* instance)
{
    InstanceListLink* link = LinkOf(instance);
    if (link->owningList != this) return;
    link->previous->next = link->next;
    link->next->previous = link->previous;
    link->next = link;
    link->previous = link;
    link->owningList = nullptr;
    --m_count;
}

void CollisionInstanceList::Clear()
{
    while (!Empty()) Remove(Front());
}

CInstance* CollisionInstanceList::Front() const { return Empty() ? nullptr : InstanceOf(m_head.next); }

CInstance* CollisionInstanceList::Next(const CInstance* instance) const
{
    const InstanceListLink* next = LinkOf(instance)->next;
    return next == &m_head ? nullptr : InstanceOf(next);
}

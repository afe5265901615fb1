/*
 * Steps through a room's layers and elements, and repairs every unfinished walk when one of them
 * is unlinked or freed. Construction puts a walk on a stack headed by s_innermost, and the three
 * static notices go down that stack to correct each cursor. NextLayer has to come before
 * FirstElement, which reads the layer it made current.
 */
#include "runner/room/layer/layer_walk.h"

#include "runner/room/layer.h"

namespace {

// The innermost walk; each walk links to the one it interrupted.
LayerWalk* s_innermost = nullptr;

}  // namespace

LayerWalk::LayerWalk(CLayer* first) : m_nextLayer(first), m_outer(s_innermost) { s_innermost = this; }

// Restores the walk saved at construction, so walks must end in the reverse order of their start,
// as nested locals do.
LayerWalk::~LayerWalk() { s_innermost = m_outer; }

CLayer* LayerWalk::NextLayer()
{
    m_layer = m_nextLayer;
    // Read before the caller runs anything on the layer, so the step survives that layer being
    // freed.
    m_nextLayer = m_layer != nullptr ? m_layer->prev : nullptr;
    m_nextElement = nullptr;
    return m_layer;
}

CLayerElementBase* LayerWalk::FirstElement()
{
    m_nextElement = m_layer != nullptr ? m_layer->firstElement : nullptr;
    return NextElement();
}

CLayerElementBase* LayerWalk::NextElement()
{
    CLayerElementBase* element = m_layer != nullptr ? m_nextElement : nullptr;
    m_nextElement = element != nullptr ? element->next : nullptr;
    return element;
}

// Called while the layer still has its neighbours.
void LayerWalk::LayerLeaving(CLayer* layer)
{
    for (LayerWalk* walk = s_innermost; walk != nullptr; walk = walk->m_outer)
        if (walk->m_nextLayer == layer) walk->m_nextLayer = layer->prev;
}

void LayerWalk::LayerFreed(CLayer* layer)
{
    for (LayerWalk* walk = s_innermost; walk != nullptr; walk = walk->m_outer) {
        // A freed layer offers no neighbour to move to, so the walk ends here.
        if (walk->m_nextLayer == layer) walk->m_nextLayer = nullptr;
        if (walk->m_layer != layer) continue;
        walk->m_layer = nullptr;
        walk->m_nextElement = nullptr;
    }
}

// Called while the element still has its neighbours.
void LayerWalk::ElementLeaving(CLayerElementBase* element)
{
    for (LayerWalk* walk = s_innermost; walk != nullptr; walk = walk->m_outer)
        if (walk->m_nextElement == element) walk->m_nextElement = element->next;
}

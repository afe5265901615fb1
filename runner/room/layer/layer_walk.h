// A walk over a room's layers, deepest first, and over each layer's
// elements, that game code run between its steps cannot lead astray. Game
// code may destroy or move the layer or element the walk stands on, or the
// one it would visit next, and records go back to their pools at once; so a
// walk keeps its place in a cursor that unlinking and the pools keep up to
// date: a next layer or element that leaves its place is replaced by the
// one after it, and a layer destroyed while walked ends its elements' walk.
// Walks nest (a Draw event may draw through another walk). Main thread only.
#pragma once

class CLayer;
struct CLayerElementBase;

class LayerWalk {
public:
    // The walk starts at `first` and goes towards the list's head (prev).
    explicit LayerWalk(CLayer* first);
    ~LayerWalk();
    LayerWalk(const LayerWalk&) = delete;
    LayerWalk& operator=(const LayerWalk&) = delete;

    // The next layer, null at the end; it becomes the layer walked.
    CLayer* NextLayer();
    // False once the layer walked has been destroyed.
    bool LayerLives() const { return m_layer != nullptr; }
    // The walked layer's elements in list order; null at the end, and at
    // once when the layer has been destroyed.
    CLayerElementBase* FirstElement();
    CLayerElementBase* NextElement();

    // What the layer code tells every walk (runner/room/layer).
    static void LayerLeaving(CLayer* layer);
    static void LayerFreed(CLayer* layer);
    static void ElementLeaving(CLayerElementBase* element);

private:
    CLayer* m_layer = nullptr;
    CLayer* m_nextLayer = nullptr;
    CLayerElementBase* m_nextElement = nullptr;
    LayerWalk* m_outer = nullptr;
};

// The script class of evaluation nodes ("SequenceEvalNode"): game code reads
// what evaluation gave a node and overwrites most of it; drawing and the
// track kinds use the written values until the node is evaluated again.
#pragma once

#include <cstdint>

class TrackEvalNode;
struct RValue;

// Makes the node a struct of its native class, with the shared prototype.
void TrackEvalNode_MakeNativeClass(TrackEvalNode* node);
// Forgets the class's prototype (a new run makes its own).
void TrackEvalNodeClass_Reset();

// A list of nodes (first, then each node's next) as a property shows it:
// without an index (ARRAY_INDEX_NO_INDEX) a new array of the nodes, with one
// the node at that place; an index outside the list raises.
void TrackEvalNode_GetList(RValue* result, TrackEvalNode* first, int64_t index);

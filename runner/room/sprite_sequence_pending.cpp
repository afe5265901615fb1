// Replaced by the later work on sequences, which sprites read theirs with: until
// then no sprite has one, so sprite elements animate by their frame count.
#include "runner/room/sprite_frames.h"

bool SpriteSequence_Get(const CSprite* /*sprite*/, SpriteFrameSequence* /*out*/) { return false; }

void SpriteSequence_WrapHead(const CSprite* /*sprite*/, float* /*head*/, float* /*direction*/) {}

void SpriteSequence_QueueMessages(const CSprite* /*sprite*/, CLayerSpriteElement* /*element*/, float /*from*/,
                                  float /*to*/)
{}

// Stands in for the per-pixel collision masks until sprites carry them: no
// frame has a solid pixel, so a precise test never finds contact and only
// sprites that collide by their box or rotated box meet anything.
#include "runner/draw/sprite.h"

bool CSprite::PreciseCollisionPoint(const SpritePlacement& /*at*/, float /*px*/, float /*py*/) const { return false; }

bool CSprite::PreciseCollisionRect(const SpritePlacement& /*at*/, float /*x1*/, float /*y1*/, float /*x2*/,
                                   float /*y2*/) const
{
    return false;
}

bool CSprite::PreciseCollisionEllipse(const SpritePlacement& /*at*/, float /*x1*/, float /*y1*/, float /*x2*/,
                                      float /*y2*/) const
{
    return false;
}

bool CSprite::PreciseCollisionLine(const SpritePlacement& /*at*/, float /*x1*/, float /*y1*/, float /*x2*/,
                                   float /*y2*/) const
{
    return false;
}

bool CSprite::PreciseCollisionPair(const SpritePlacement& /*at*/, const CSprite* /*other*/,
                                   const SpritePlacement& /*otherAt*/) const
{
    return false;
}

bool CSprite::PreciseCollisionPairInt(const SpritePlacement& /*at*/, const CSprite* /*other*/,
                                      const SpritePlacement& /*otherAt*/) const
{
    return false;
}

// Sprite and image: the sprite and mask, the frame and its animation speed,
// the sprite's size and origin as drawn, scale, angle, alpha and blend.
#include "runner/assets/sprite.h"
#include "runner/instance/instance.h"
#include "runner/instance/motion/instance_motion.h"
#include "runner/room/variables/instance_variables.h"
#include "runner/room/variables/instance_variables_internal.h"
#include "runner/script/argument_getters.h"

using namespace instance_variables;

namespace {

// A sprite reference gives its index, a number is truncated; a sprite that
// does not exist is taken as it is.
int32_t SpriteOf(const RValue* value)
{
    return Arg_GetRefInRange(value, 0, REFTYPE_SPRITE, Sprite_Count(), nullptr, true);
}

bool GetSpriteIndex(CInstance* self, int32_t, RValue* out)
{
    return Reference(out, REFTYPE_SPRITE, self->i_spriteindex);
}

// The index goes through the instance's own setter rather than straight into i_spriteindex, and
// the call reports success whatever index SpriteOf gave.
bool SetSpriteIndex(CInstance* self, int32_t, RValue* value)
{
    Instance_SetSpriteIndex(self, SpriteOf(value));
    return true;
}

bool GetMaskIndex(CInstance* self, int32_t, RValue* out) { return Reference(out, REFTYPE_SPRITE, self->i_maskindex); }

bool SetMaskIndex(CInstance* self, int32_t, RValue* value)
{
    Instance_SetMaskIndex(self, SpriteOf(value));
    return true;
}

bool GetImageIndex(CInstance* self, int32_t, RValue* out) { return Real(out, Instance_GetImageIndex(self)); }

bool SetImageIndex(CInstance* self, int32_t, RValue* value)
{
    self->i_imageindex = NumberAsFloat(value);
    // A frame written directly starts with no wraps counted; SetImageSingle clears the count for
    // the same reason.
    self->i_framesWrapped = 0.0f;
    return true;
}

// image_single names a frame shown still; -1 means animating.
bool GetImageSingle(CInstance* self, int32_t, RValue* out)
{
    // Whether the image is still is read from the speed alone: speed 0 on frame 3 answers 3, speed
    // 0.5 on the same frame answers -1.
    return Real(out, self->i_imagespeed == 0.0f ? Instance_GetImageIndex(self) : -1.0f);
}

bool SetImageSingle(CInstance* self, int32_t, RValue* value)
{
    const double frame = Number(value);
    // A negative number restarts animation at speed 1, not at the speed held before, and leaves
    // the current frame where it is. 0 is a valid frame and takes the path below.
    if (frame < 0.0) {
        self->i_imagespeed = 1.0f;
        return true;
    }
    self->i_imageindex = static_cast<float>(frame);
    self->i_framesWrapped = 0.0f;
    // Zero speed is what makes GetImageSingle answer the frame afterwards; there is no separate
    // field for the single frame.
    self->i_imagespeed = 0.0f;
    return true;
}

bool GetImageNumber(CInstance* self, int32_t, RValue* out) { return Real(out, Instance_GetImageNumber(self)); }

// The sprite's metrics as drawn: scaled, so a mirrored sprite measures negative.
template <int32_t CSprite::*Metric, float CInstance::*Scale>
bool GetScaledMetric(CInstance* self, int32_t, RValue* out)
{
    // The sprite is looked up on each read, so a change of sprite or scale shows at once. An index
    // without a sprite measures 0 instead of failing.
    const CSprite* sprite = Sprite_Get(self->i_spriteindex);
    if (sprite == nullptr) return Real(out, 0.0);
    // The metric is multiplied as a float and not rounded: a width of 32 at scale -2 gives -64,
    // and a width of 5 at scale 0.5 gives 2.5.
    return Real(out, static_cast<float>(sprite->*Metric) * (self->*Scale));
}

bool SetImageAlpha(CInstance* self, int32_t, RValue* value)
{
    self->i_imagealpha = NumberAsFloat(value);
    // The simple-draw flag must be worked out again after alpha or blend changes, which is why
    // these two rows have setters of their own instead of SetFloatField.
    Instance_UpdateSimpleDrawFlag(self);
    return true;
}

bool GetImageBlend(CInstance* self, int32_t, RValue* out) { return Real(out, self->i_imageblend); }

bool SetImageBlend(CInstance* self, int32_t, RValue* value)
{
    // Read as an unsigned 32-bit integer rather than through NumberAsFloat, because a float cannot
    // hold every integer above 16777216 and would lose low bits.
    self->i_imageblend = Arg_GetUInt32(value, 0);
    Instance_UpdateSimpleDrawFlag(self);
    return true;
}

// The frame count and the four scaled metrics are computed from the sprite, so they have no
// setter. Scales and angle go through instance setters because other state depends on them, while
// image_speed is stored as it is.
constexpr InstanceVariableRow kImageRows[] = {
    {INSTANCE_VAR_SPRITE_INDEX, "sprite_index", GetSpriteIndex, SetSpriteIndex},
    {INSTANCE_VAR_IMAGE_INDEX, "image_index", GetImageIndex, SetImageIndex},
    {INSTANCE_VAR_IMAGE_SINGLE, "image_single", GetImageSingle, SetImageSingle},
    {INSTANCE_VAR_IMAGE_NUMBER, "image_number", GetImageNumber, nullptr},
    {INSTANCE_VAR_SPRITE_WIDTH, "sprite_width", GetScaledMetric<&CSprite::width, &CInstance::i_imagescalex>, nullptr},
    {INSTANCE_VAR_SPRITE_HEIGHT, "sprite_height", GetScaledMetric<&CSprite::height, &CInstance::i_imagescaley>,
     nullptr},
    {INSTANCE_VAR_SPRITE_XOFFSET, "sprite_xoffset", GetScaledMetric<&CSprite::xOrigin, &CInstance::i_imagescalex>,
     nullptr},
    {INSTANCE_VAR_SPRITE_YOFFSET, "sprite_yoffset", GetScaledMetric<&CSprite::yOrigin, &CInstance::i_imagescaley>,
     nullptr},
    {INSTANCE_VAR_IMAGE_XSCALE, "image_xscale", GetFloatField<&CInstance::i_imagescalex>,
     SetFloatThrough<Instance_SetImageXScale>},
    {INSTANCE_VAR_IMAGE_YSCALE, "image_yscale", GetFloatField<&CInstance::i_imagescaley>,
     SetFloatThrough<Instance_SetImageYScale>},
    {INSTANCE_VAR_IMAGE_ANGLE, "image_angle", GetFloatField<&CInstance::i_imageangle>,
     SetFloatThrough<Instance_SetImageAngle>},
    {INSTANCE_VAR_IMAGE_ALPHA, "image_alpha", GetFloatField<&CInstance::i_imagealpha>, SetImageAlpha},
    {INSTANCE_VAR_IMAGE_BLEND, "image_blend", GetImageBlend, SetImageBlend},
    {INSTANCE_VAR_IMAGE_SPEED, "image_speed", GetFloatField<&CInstance::i_imagespeed>,
     SetFloatField<&CInstance::i_imagespeed>},
    {INSTANCE_VAR_MASK_INDEX, "mask_index", GetMaskIndex, SetMaskIndex},
};

}  // namespace

// The span views a table with static storage, so the row pointers that registration collects from
// it stay valid after the call.
std::span<const InstanceVariableRow> InstanceVariables_ImageRows() { return kImageRows; }

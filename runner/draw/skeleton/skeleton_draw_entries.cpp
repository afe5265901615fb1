// The ways a skeleton sprite is drawn: for the instance whose record it is,
// with a named animation and skin, as a copy of another instance's skeleton,
// at a time in seconds, and as the lines of its bounds; and the slots under a
// point.
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "runner/assets/skeleton_instance.h"
#include "runner/assets/skeleton_sprite.h"
#include "runner/assets/sprite.h"
#include "runner/collections/ds_entry_points.h"
#include "runner/collections/ds_list.h"
#include "runner/core/console.h"
#include "runner/core/value/value.h"
#include "runner/draw/skeleton/skeleton_draw.h"
#include "runner/instance/instance.h"
#include "runner/instance/motion/instance_motion.h"
#include "runner/skeleton/skeleton.h"
#include "runner/skeleton/skeleton_animation_state.h"
#include "runner/skeleton/skeleton_attachment.h"
#include "runner/skeleton/skeleton_types.h"

namespace {

// Draws a skeleton sprite and finds the slots under a point by posing a CSkeletonInstance record
// and handing its skeleton on. The record is either the one an instance keeps, whose changes last,
// or a temporary or copy freed on return. The usual path is to pick the record, set animation and
// skin, call Update for the placement, then draw the skeleton at its own x and y.
// Sprite_DrawSkeletonForInstance passes the instance to Draw through the shared
// CurrentSkeletonInstance, and each drawing or finding method sets g_SkelYDown before it updates a
// pose.
const char* TrackZeroName(const CSkeletonInstance& record)
{
    const SkelTrackEntry* entry = record.state != nullptr ? record.state->GetCurrent(0) : nullptr;
    return entry != nullptr && entry->animation != nullptr ? entry->animation->name.c_str() : nullptr;
}

// The skin named, or the default skin for none, unless one of that name shows.
void ShowSkinByName(CSkeletonInstance& record, const char* skin)
{
    if (record.skeleton == nullptr) return;
    const char* name = skin;
    if (name == nullptr) {
        // With no name given and no default skin in the data there is nothing to choose, so the
        // current skin stays.
        if (record.data->defaultSkin == nullptr) return;
        name = record.data->defaultSkin->name.c_str();
    }
    const SkelSkin* shown = record.skeleton->GetSkin();
    // Leaving here when the skin already shows also skips the reset below, so attachments set on
    // the slots since then survive.
    if (shown != nullptr && shown->name == name) return;
    // The slots go back to their setup pose only after the skin was really changed, so that they
    // pick up the new skin's attachments. A name that SetSkin refuses leaves the slots as they
    // were.
    if (record.skeleton->SetSkin(std::string_view(name))) Skeleton_SetSlotsToSetupPose(*record.skeleton);
}

// Region-style edge test: every edge sees the point on its negative side.
bool InsideNegative(const float* v, int32_t count, float px, float py)
{
    // For the square (0,0), (1,0), (1,1), (0,1) and the point (0.5,0.5), the first edge gives 0 *
    // 0.5 - 1 * 0.5 = -0.5, and the other three give -0.5 too, so the point is inside. The same
    // corners in reverse order give +0.5 and fail. A point exactly on an edge gives 0 and counts
    // as outside, and the negated comparison also turns away NaN.
    for (int32_t k = 0; k < count; ++k) {
        const float x0 = v[k * 2], y0 = v[k * 2 + 1];
        // The modulo closes the outline: with four corners, the edge from corner 3 ends at corner
        // 0.
        const int32_t n = (k + 1) % count;
        const float x1 = v[n * 2], y1 = v[n * 2 + 1];
        if (!((y1 - y0) * (px - x0) - (x1 - x0) * (py - y0) < 0.0f)) return false;
    }
    return true;
}

// The same cross product as InsideNegative with the opposite sign asked for, so it accepts
// outlines whose corners run the other way round. With a count of zero the loop never runs and the
// answer is true, so the caller must check the count first.
bool InsidePositive(const float* v, int32_t count, float px, float py)
{
    for (int32_t k = 0; k < count; ++k) {
        const float x0 = v[k * 2], y0 = v[k * 2 + 1];
        const int32_t n = (k + 1) % count;
        const float x1 = v[n * 2], y1 = v[n * 2 + 1];
        if (!((px - x0) * (y1 - y0) - (py - y0) * (x1 - x0) > 0.0f)) return false;
    }
    return true;
}

// Tests the point against one slot's attachment in world coordinates, choosing the winding test by
// kind. The slot must have an attachment, since its kind is read without a null check. The buffer
// belongs to the caller, so that one allocation can serve slot after slot. Kinds without a case
// here never hold a point.
bool AttachmentHolds(const SkelSlot& slot, float px, float py, std::vector<float>* world)
{
    const SkelAttachment* attachment = slot.GetAttachment();
    switch (attachment->kind) {
    case SKEL_ATTACHMENT_REGION:
        // Four corners of two floats each, written from offset 0 with a stride of 2.
        world->resize(8);
        static_cast<const SkelRegionAttachment*>(attachment)->ComputeWorldVertices(slot.bone, world->data(), 0, 2);
        return InsideNegative(world->data(), 4, px, py);
    case SKEL_ATTACHMENT_BOUNDING_BOX: {
        const auto* box = static_cast<const SkelBoundingBoxAttachment*>(attachment);
        world->resize(static_cast<size_t>(box->worldVerticesLength));
        box->ComputeWorldVertices(slot, 0, box->worldVerticesLength, world->data(), 0, 2);
        // The length counts floats, so 6 is three points, the fewest that enclose an area. The
        // test comes first because InsidePositive would answer true for an empty outline.
        return box->worldVerticesLength >= 6 && InsidePositive(world->data(), box->worldVerticesLength / 2, px, py);
    }
    case SKEL_ATTACHMENT_MESH: {
        const auto* mesh = static_cast<const SkelMeshAttachment*>(attachment);
        world->resize(static_cast<size_t>(mesh->worldVerticesLength));
        mesh->ComputeWorldVertices(slot, 0, mesh->worldVerticesLength, world->data(), 0, 2);
        // Indices are taken three at a time, and the bound on t + 2 leaves out an incomplete group
        // at the end.
        for (size_t t = 0; t + 2 < mesh->triangles.size(); t += 3) {
            float corners[6];
            for (size_t k = 0; k < 3; ++k) {
                // An index counts vertices while the buffer holds x, y pairs, so index 3 reads
                // floats 6 and 7.
                corners[k * 2] = (*world)[mesh->triangles[t + k] * 2u];
                corners[k * 2 + 1] = (*world)[mesh->triangles[t + k] * 2u + 1];
            }
            if (InsideNegative(corners, 3, px, py)) return true;
        }
        return false;
    }
    default: return false;
    }
}

}  // namespace

// Takes its instance from CurrentSkeletonInstance, not from a parameter, so the caller must set
// that before the call. With no instance, or one without a skeleton record, it falls back to
// DrawWithAnimation, which poses a temporary record with no animation or skin named.
void CSkeletonSprite::Draw(float frame, float x, float y, float xscale, float yscale, float angle, uint32_t colour,
                           float alpha, const CSprite* sprite)
{
    CInstance* instance = CurrentSkeletonInstance;
    CSkeletonInstance* record = instance != nullptr ? Instance_GetSkeleton(instance) : nullptr;
    if (record == nullptr) {
        DrawWithAnimation(nullptr, nullptr, frame, x, y, xscale, yscale, angle, colour, alpha, nullptr, sprite);
        return;
    }
    g_SkelYDown = true;
    if (record->skeleton == nullptr) return;
    record->Update(frame, x, y, xscale, yscale, angle, instance, sprite);
    DrawSkeleton(*record->skeleton, colour, alpha, angle, record->skeleton->x, record->skeleton->y);
    // The bounds go on top of the skeleton, and only when the record asks for them and has some.
    if (record->drawCollision != 0 && record->bounds != nullptr) DrawBounds(*record->bounds);
}

// With an instance that has a record, the animation and skin are set on that record and stay there
// after the draw. Otherwise a temporary record is built from this sprite and freed on return.
void CSkeletonSprite::DrawWithAnimation(const char* animation, const char* skin, float frame, float x, float y,
                                        float xscale, float yscale, float angle, uint32_t colour, float alpha,
                                        CInstance* instance, const CSprite* sprite)
{
    g_SkelYDown = true;
    CSkeletonInstance* record = instance != nullptr ? Instance_GetSkeleton(instance) : nullptr;
    std::unique_ptr<CSkeletonInstance> temporary;
    if (record == nullptr) {
        temporary = std::make_unique<CSkeletonInstance>(this);
        record = temporary.get();
    }
    if (record->skeleton == nullptr) return;
    // Remembered so that the test after the animation and skin are set can tell whether track 0
    // really changed.
    const SkelAnimation* before = record->track0Animation;
    if (animation == nullptr) {
        record->SetAnimation(nullptr, true, nullptr);
    } else {
        const char* playing = TrackZeroName(*record);
        // Setting the animation is skipped when track 0 already plays that name, so a call
        // repeated on every draw does not set it anew each time.
        if (playing == nullptr || std::strcmp(playing, animation) != 0) record->SetAnimation(animation, true, nullptr);
    }
    if (skin == nullptr || std::strcmp(skin, record->GetSkinName()) != 0) record->SetSkin(skin);
    // A changed track 0 sets forceUpdate before the Update call, so that Update finds the flag for
    // this same draw.
    if (record->track0Animation != before) record->forceUpdate = 1;
    record->Update(frame, x, y, xscale, yscale, angle, nullptr, sprite);
    DrawSkeleton(*record->skeleton, colour, alpha, angle, record->skeleton->x, record->skeleton->y);
}

// Works on a local copy, so the source's animation, skin and pose are untouched by the names and
// placement given here. A null skin means the default skin, through ShowSkinByName.
void CSkeletonSprite::DrawInstanceCopy(const CSkeletonInstance& source, const char* animation, const char* skin,
                                       float frame, float x, float y, float xscale, float yscale, float angle,
                                       uint32_t colour, float alpha)
{
    g_SkelYDown = true;
    CSkeletonInstance copy;
    copy.CopyFrom(source);
    if (copy.skeleton == nullptr) return;
    copy.SetAnimation(animation, true, nullptr);
    if (copy.customSkin != nullptr) copy.SetSkin(copy.GetSkinName());
    ShowSkinByName(copy, skin);
    copy.Update(frame, x, y, xscale, yscale, angle, nullptr, nullptr);
    // Each slot of the copy, matched by name, gets the attachment the source shows now, and an
    // empty source slot empties the copy's. This runs after Update so that it replaces whatever
    // the animation and skin put into the slots.
    if (source.skeleton != nullptr) {
        for (const auto& slot : source.skeleton->slots) {
            const SkelAttachment* shown = slot->GetAttachment();
            copy.SetAttachment(slot->data.name.c_str(), shown != nullptr ? shown->name.c_str() : nullptr, true);
        }
    }
    DrawSkeleton(*copy.skeleton, colour, alpha, angle, copy.skeleton->x, copy.skeleton->y);
}

// Poses a fresh record at a time instead of a frame, by turning the seconds into a share of the
// animation's length and that share into a frame number.
void CSkeletonSprite::DrawTime(const char* animation, const char* skin, float seconds, float x, float y, float xscale,
                               float yscale, float angle, uint32_t colour, float alpha)
{
    g_SkelYDown = true;
    CSkeletonInstance record(this);
    if (record.skeleton == nullptr) return;
    // An animation the data lacks leaves nothing whose length the time divides.
    if (animation != nullptr && data->FindAnimation(animation) == nullptr) return;
    record.SetAnimation(animation, true, nullptr);
    ShowSkinByName(record, skin);
    const SkelTrackEntry* entry = record.state->GetCurrent(0);
    // Without a playing animation of positive length the division below has no meaning, so nothing
    // is drawn. The negated test also catches a NaN duration.
    if (entry == nullptr || entry->animation == nullptr || !(entry->animation->duration > 0.0f)) return;
    const float frames = record.GetTrackFrame(nullptr, 0);
    // Adding a half before the floor rounds to the nearest frame. With a duration of 2 seconds and
    // 60 frames, 0.25 seconds gives 7.5 and so frame 8. Times past the end are not wrapped here: 3
    // seconds gives frame 90.
    const float frame = std::floor(seconds / entry->animation->duration * frames + 0.5f);
    record.Update(frame, x, y, xscale, yscale, angle, nullptr, nullptr);
    DrawSkeleton(*record.skeleton, colour, alpha, angle, record.skeleton->x, record.skeleton->y);
}

// Poses a fresh record just to get its bounds, and draws those lines without the skeleton itself.
void CSkeletonSprite::DrawCollisionFrame(const char* animation, float frame, float x, float y, float xscale,
                                         float yscale, float angle, const CSprite* sprite)
{
    g_SkelYDown = true;
    CSkeletonInstance record(this);
    if (record.skeleton == nullptr) return;
    record.SetAnimation(animation, true, nullptr);
    record.Update(frame, x, y, xscale, yscale, angle, nullptr, sprite);
    DrawBounds(*record.bounds);
}

// Poses the record as a draw would, tests each slot in drawing order and lists the names of those
// hit, topmost first. A name given for an instance that has a record changes that record for good,
// while null leaves its animation or skin alone.
void CSkeletonSprite::FindSlotsAt(CInstance* instance, const char* animation, const char* skin, float frame, float x,
                                  float y, float xscale, float yscale, float angle, float px, float py, int32_t list)
{
    CDS_List* into = DsList_Get(list);
    if (into == nullptr) return;
    // The list is emptied before anything can fail, so a sprite without a skeleton yields an empty
    // list and not the previous answer.
    into->Clear();
    g_SkelYDown = true;
    CSkeletonInstance* record = instance != nullptr ? Instance_GetSkeleton(instance) : nullptr;
    std::unique_ptr<CSkeletonInstance> temporary;
    if (record != nullptr) {
        if (animation != nullptr) record->SetAnimation(animation, true, nullptr);
        if (skin != nullptr) record->SetSkin(skin);
    } else {
        // Made for this question only, and freed with it.
        temporary = std::make_unique<CSkeletonInstance>(this);
        record = temporary.get();
        record->SetAnimation(animation, true, nullptr);
        ShowSkinByName(*record, skin);
    }
    if (record->skeleton == nullptr) return;
    record->Update(frame, x, y, xscale, yscale, angle, instance, nullptr);
    std::vector<const SkelSlot*> found;
    std::vector<float> world;
    for (const SkelSlot* slot : record->skeleton->drawOrder)
        if (slot->GetAttachment() != nullptr && AttachmentHolds(*slot, px, py, &world)) found.push_back(slot);
    // Slots drawn later cover earlier ones, so the hits are walked backwards. If body, arm and
    // hand are drawn in that order and all lie under the point, the list reads hand, arm, body.
    for (auto it = found.rbegin(); it != found.rend(); ++it) {
        RValue name;
        RValue_InitString(&name, (*it)->data.name.c_str());
        into->Add(&name);
        RValue_Free(&name);
    }
}

void Sprite_FindSkeletonSlots(const CSprite* sprite, CInstance* instance, float px, float py, int32_t list)
{
    if (sprite == nullptr || sprite->kind != SPRITE_KIND_SKELETON || sprite->skeleton == nullptr ||
        instance == nullptr)
        return;
    CSkeletonInstance* record = Instance_GetSkeleton(instance);
    const float frames = record != nullptr ? record->GetTrackFrame(sprite, 0) : 0.0f;
    // The image index is only read here. The pending wrapped frames stay for the next draw to
    // take.
    float frame = instance->i_imageindex;
    if (frames > 0.0f && (frame < 0.0f || frame >= frames))
        frame = std::fmod(std::fmod(frame, frames) + frames, frames);
    sprite->skeleton->FindSlotsAt(instance, nullptr, nullptr, frame, instance->i_x, instance->i_y,
                                  instance->i_imagescalex, instance->i_imagescaley, instance->i_imageangle, px, py,
                                  list);
}

void Sprite_DrawSkeletonForInstance(const CSprite* sprite, CInstance* instance, bool simple)
{
    // Leaving here does not clear the pending wrapped frames, so they wait for a draw that goes
    // ahead.
    if (sprite == nullptr || sprite->skeleton == nullptr || !sprite->skeleton->IsValid()) return;
    // The frames the animation wrapped past since the last draw are taken
    // once, so that the skeleton's own time keeps running across the wrap.
    const float frame = Instance_GetImageIndex(instance) + instance->i_framesWrapped;
    instance->i_framesWrapped = 0.0f;
    CurrentSkeletonInstance = instance;
    if (simple)
        sprite->skeleton->Draw(frame, instance->i_x, instance->i_y, 1.0f, 1.0f, 0.0f, 0xFFFFFFFFu, 1.0f, sprite);
    else
        sprite->skeleton->Draw(frame, instance->i_x, instance->i_y, instance->i_imagescalex, instance->i_imagescaley,
                               instance->i_imageangle, instance->i_imageblend, instance->i_imagealpha, sprite);
    // Cleared straight after the draw, so that a later Draw made without an instance does not
    // advance this one's record.
    CurrentSkeletonInstance = nullptr;
}

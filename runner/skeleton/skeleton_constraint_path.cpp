// The path constraint. The path's cubic curves are measured by sampling each
// into straight pieces; a distance along the path is found on its piece and
// turned back into the curve's parameter, so that points on a curve whose
// handles divide it evenly (a straight line) land exactly. Past the ends of
// an open path the bones go on straight along the end's direction; a closed
// path wraps.
#include "runner/skeleton/skeleton_constraint_path.h"

#include <cmath>
#include <vector>

#include "runner/core/value/conversions.h"
#include "runner/skeleton/skeleton.h"
#include "runner/skeleton/skeleton_constraints.h"
#include "runner/skeleton/skeleton_data.h"

namespace {

constexpr int32_t kPiecesPerCurve = 16;

struct Curve {
    float x[4], y[4];  // the point, its handle out, the next point's handle in, the next point
};

// Reused from call to call: the curves, the lengths of their pieces running
// on from the path's start, and the distances the bones take.
struct PathScratch {
    std::vector<float> world;
    std::vector<Curve> curves;
    std::vector<float> lengths;  // kPiecesPerCurve a curve
    std::vector<float> places;
};
PathScratch s_path;

void CurvePoint(const Curve& curve, float t, float* x, float* y, float* angle)
{
    const float u = 1.0f - t;
    const float w0 = u * u * u, w1 = 3.0f * u * u * t, w2 = 3.0f * u * t * t, w3 = t * t * t;
    *x = w0 * curve.x[0] + w1 * curve.x[1] + w2 * curve.x[2] + w3 * curve.x[3];
    *y = w0 * curve.y[0] + w1 * curve.y[1] + w2 * curve.y[2] + w3 * curve.y[3];
    float dx = 3.0f * u * u * (curve.x[1] - curve.x[0]) + 6.0f * u * t * (curve.x[2] - curve.x[1]) +
               3.0f * t * t * (curve.x[3] - curve.x[2]);
    float dy = 3.0f * u * u * (curve.y[1] - curve.y[0]) + 6.0f * u * t * (curve.y[2] - curve.y[1]) +
               3.0f * t * t * (curve.y[3] - curve.y[2]);
    // A handle on its point leaves no direction there: the chord gives one.
    if (dx * dx + dy * dy < 1e-12f) dx = curve.x[3] - curve.x[0], dy = curve.y[3] - curve.y[0];
    *angle = std::atan2(dy, dx);
}

// The curves of the path as the slot's bones place it now; false when there is none.
bool BuildCurves(const SkelSlot& slot, const SkelPathAttachment& path)
{
    const int32_t floats = path.worldVerticesLength;
    s_path.world.resize(static_cast<size_t>(floats));
    path.ComputeWorldVertices(slot, 0, floats, s_path.world.data(), 0, 2);
    const int32_t points = floats / 6;
    const auto vertex = [](int32_t i, int32_t axis) { return s_path.world[static_cast<size_t>(i * 2 + axis)]; };
    s_path.curves.clear();
    const int32_t count = path.closed ? points : points - 1;
    for (int32_t k = 0; k < count; ++k) {
        const int32_t next = (k + 1) % points;
        Curve curve;
        for (int32_t axis = 0; axis < 2; ++axis) {
            float* out = axis == 0 ? curve.x : curve.y;
            out[0] = vertex(k * 3 + 1, axis);
            out[1] = vertex(k * 3 + 2, axis);
            out[2] = vertex(next * 3, axis);
            out[3] = vertex(next * 3 + 1, axis);
        }
        s_path.curves.push_back(curve);
    }
    if (s_path.curves.empty()) return false;
    s_path.lengths.clear();
    float total = 0.0f;
    for (const Curve& curve : s_path.curves) {
        float lastX = curve.x[0], lastY = curve.y[0], angle = 0.0f;
        for (int32_t piece = 1; piece <= kPiecesPerCurve; ++piece) {
            float x, y;
            CurvePoint(curve, static_cast<float>(piece) / kPiecesPerCurve, &x, &y, &angle);
            total += std::sqrt((x - lastX) * (x - lastX) + (y - lastY) * (y - lastY));
            s_path.lengths.push_back(total);
            lastX = x, lastY = y;
        }
    }
    return true;
}

float PathLength() { return s_path.lengths.back(); }

// The point and direction at a distance along the path.
void PathPoint(float distance, bool closed, bool constantSpeed, float* x, float* y, float* angle)
{
    const float total = PathLength();
    const auto curves = static_cast<int32_t>(s_path.curves.size());
    if (closed && total > 0.0f) {
        distance = std::fmod(distance, total);
        if (distance < 0.0f) distance += total;
    } else if (distance < 0.0f || distance > total) {
        // Straight on from the nearer end.
        const bool start = distance < 0.0f;
        const Curve& curve = s_path.curves[start ? 0 : static_cast<size_t>(curves - 1)];
        float endX, endY;
        CurvePoint(curve, start ? 0.0f : 1.0f, &endX, &endY, angle);
        const float beyond = start ? distance : distance - total;
        *x = endX + std::cos(*angle) * beyond;
        *y = endY + std::sin(*angle) * beyond;
        return;
    }
    int32_t curve = 0;
    float t = 0.0f;
    if (!constantSpeed) {
        // The distance's share of the path is a share of the curves' parameter.
        const float share = total > 0.0f ? distance / total * static_cast<float>(curves) : 0.0f;
        curve = Real_TruncateToInt32(share);
        // A distance that is no number has no curve: the first stands in.
        if (curve < 0) curve = 0;
        if (curve >= curves) curve = curves - 1;
        t = share - static_cast<float>(curve);
    } else {
        size_t piece = 0;
        while (piece + 1 < s_path.lengths.size() && s_path.lengths[piece] < distance) ++piece;
        const float end = s_path.lengths[piece];
        const float begin = piece == 0 ? 0.0f : s_path.lengths[piece - 1];
        const float within = end > begin ? (distance - begin) / (end - begin) : 0.0f;
        curve = static_cast<int32_t>(piece / kPiecesPerCurve);
        t = (static_cast<float>(piece % kPiecesPerCurve) + within) / kPiecesPerCurve;
    }
    CurvePoint(s_path.curves[static_cast<size_t>(curve)], t, x, y, angle);
}

}  // namespace

void SkelPathConstraint_Apply(SkelSkeleton& skeleton, const SkelPathConstraintData& constraint)
{
    const SkelSlot& slot = *skeleton.slots[static_cast<size_t>(constraint.target->index)];
    const SkelAttachment* attachment = slot.GetAttachment();
    if (attachment == nullptr || attachment->kind != SKEL_ATTACHMENT_PATH) return;
    const auto& path = static_cast<const SkelPathAttachment&>(*attachment);
    if (!BuildCurves(slot, path)) return;
    const float total = PathLength();

    // Where each bone starts, and where the one after the last would.
    s_path.places.clear();
    float place = constraint.position * (constraint.positionMode == SKEL_PATH_POSITION_PERCENT ? total : 1.0f);
    for (const SkelBoneData* data : constraint.bones) {
        s_path.places.push_back(place);
        const SkelBone& bone = *skeleton.bones[static_cast<size_t>(data->index)];
        switch (constraint.spacingMode) {
        case SKEL_PATH_SPACING_LENGTH:
            place += data->length * std::sqrt(bone.a * bone.a + bone.c * bone.c) + constraint.spacing;
            break;
        case SKEL_PATH_SPACING_FIXED: place += constraint.spacing; break;
        case SKEL_PATH_SPACING_PERCENT: place += constraint.spacing * total; break;
        }
    }
    s_path.places.push_back(place);

    for (size_t i = 0; i < constraint.bones.size(); ++i) {
        SkelBone& bone = *skeleton.bones[static_cast<size_t>(constraint.bones[i]->index)];
        float x, y, tangent;
        PathPoint(s_path.places[i], path.closed, path.constantSpeed, &x, &y, &tangent);
        float nextX, nextY, nextTangent;
        PathPoint(s_path.places[i + 1], path.closed, path.constantSpeed, &nextX, &nextY, &nextTangent);
        bone.worldX += (x - bone.worldX) * constraint.translateMix;
        bone.worldY += (y - bone.worldY) * constraint.translateMix;
        if (constraint.rotateMix == 0.0f) continue;
        // Chains aim each bone at where the next one starts.
        const float angle =
            constraint.rotateMode == SKEL_PATH_ROTATE_TANGENT ? tangent : std::atan2(nextY - y, nextX - x);
        const float mirrored = bone.a * bone.d - bone.b * bone.c < 0.0f ? -1.0f : 1.0f;
        const float turn = SkelConstraint_WrapRadians(angle + constraint.offsetRotation * kSkelDegRad * mirrored -
                                                      std::atan2(bone.c, bone.a)) *
                           constraint.rotateMix;
        const float cosine = std::cos(turn), sine = std::sin(turn);
        const float a = bone.a, b = bone.b, c = bone.c, d = bone.d;
        bone.a = cosine * a - sine * c;
        bone.c = sine * a + cosine * c;
        bone.b = cosine * b - sine * d;
        bone.d = sine * b + cosine * d;
        if (constraint.rotateMode != SKEL_PATH_ROTATE_CHAIN_SCALE) continue;
        // Stretched along x to reach the next bone.
        const float length = constraint.bones[i]->length * std::sqrt(bone.a * bone.a + bone.c * bone.c);
        if (length < 1e-5f) continue;
        const float reach = std::sqrt((nextX - x) * (nextX - x) + (nextY - y) * (nextY - y));
        const float factor = 1.0f + (reach / length - 1.0f) * constraint.rotateMix;
        bone.a *= factor;
        bone.c *= factor;
    }
}

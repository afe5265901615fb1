/*
 * Prints to the debug console where two saved rollback states differ. RollbackDiff_Report reads
 * both into detached instances, pairs them by position and compares each pair field by field, then
 * goes into the variables, where RollbackDiff_CompareVariables and RollbackDiff_CompareValues call
 * each other for nested data. The context carries the verbose switch, which prints equal values
 * too, and the set of objects and arrays already visited, which ends cycles and shows differences
 * in sharing. The outcome is console text only, with the base value ahead of the rollback value.
 */
#include "runner/multiplayer/rollback_diff.h"

#include <cinttypes>
#include <cmath>
#include <cstring>
#include <vector>

#include "runner/core/console.h"
#include "runner/core/error/error.h"
#include "runner/core/object/object_base.h"
#include "runner/core/object/script_ref.h"
#include "runner/core/value/conversions.h"
#include "runner/core/value/value.h"
#include "runner/core/variable_names.h"
#include "runner/instance/instance.h"
#include "runner/instance/object/object_def.h"
#include "runner/lang/type_builtins.h"
#include "runner/multiplayer/rollback_bytes.h"
#include "runner/multiplayer/rollback_deserialise.h"
#include "runner/multiplayer/rollback_serialise.h"
#include "runner/sequence/animcurve.h"

namespace {

// Goes along with the comparison to label its lines. i is the position of the pair in the two
// instance lists, not an instance id. The pointers are borrowed, so a Where must not outlive the
// call that built it.
struct Where {
    RollbackDiffContext* context;
    int32_t i;
    const char* object;
};

void Line(const Where& at, const std::string& path, const char* values)
{
    g_DebugConsole->Output("Instance %d (%s) diff in %s: %s\n", at.i, at.object, path.c_str(), values);
}

void PrintIfDiff(const Where& at, const std::string& path, int32_t a, int32_t b)
{
    if (a == b && !at.context->verbose) return;
    // Two 32-bit numbers need at most 11 characters each, so 24 with the space and the terminator.
    char values[64];
    std::snprintf(values, sizeof values, "%d %d", a, b);
    Line(at, path, values);
}

// Has a name of its own so that flags and colours print unsigned: 0xFFFFFFFF shows as 4294967295
// and not as -1.
void PrintIfDiffUnsigned(const Where& at, const std::string& path, uint32_t a, uint32_t b)
{
    if (a == b && !at.context->verbose) return;
    char values[64];
    std::snprintf(values, sizeof values, "%u %u", a, b);
    Line(at, path, values);
}

// Equal values and NaN both fail the two order tests, so NaN is looked for separately. Two NaNs
// with the same bits are therefore still printed, while 0.0 and -0.0 count as equal.
void PrintIfDiff(const Where& at, const std::string& path, float a, float b)
{
    // Unordered (a NaN) counts as different.
    if (!(a < b || a > b) && !(a != a || b != b) && !at.context->verbose) return;
    // Larger than the integer buffers because %f writes large values out in full: near 3.4e38
    // there are 39 digits before the point, so one value can take 47 characters and the pair 96
    // with space and terminator.
    char values[128];
    std::snprintf(values, sizeof values, "%f %f", static_cast<double>(a), static_cast<double>(b));
    Line(at, path, values);
}

void PrintIfDiff(const Where& at, const std::string& path, uint64_t a, uint64_t b)
{
    if (a == b && !at.context->verbose) return;
    // An unsigned 64-bit number has at most 20 digits, so the pair fits in 42 characters.
    char values[64];
    std::snprintf(values, sizeof values, "%" PRIu64 " %" PRIu64, a, b);
    Line(at, path, values);
}

void PrintIfDiff(const Where& at, const std::string& path, const char* a, const char* b)
{
    // A null text is treated as the empty one, so null against "" is no difference.
    if (a == nullptr) a = "";
    if (b == nullptr) b = "";
    if (std::strcmp(a, b) == 0 && !at.context->verbose) return;
    // Printed directly and not through a fixed buffer as the numbers are, since a text can have
    // any length.
    g_DebugConsole->Output("Instance %d (%s) diff in %s: %s %s\n", at.i, at.object, path.c_str(), a, b);
}

// For display only. On a 64-bit platform different pointers can share their low half, so equality
// is decided on the pointers themselves.
int32_t Low32(const void* pointer) { return static_cast<int32_t>(reinterpret_cast<uintptr_t>(pointer)); }

// The six values are printed under one path, in the order in which ReadPoint takes them from the
// stream.
void ComparePoints(const Where& at, const std::string& path, const CCurvePoint* a, const CCurvePoint* b)
{
    PrintIfDiff(at, path, a->m_x, b->m_x);
    PrintIfDiff(at, path, a->m_value, b->m_value);
    PrintIfDiff(at, path, a->m_inDx, b->m_inDx);
    PrintIfDiff(at, path, a->m_inDy, b->m_inDy);
    PrintIfDiff(at, path, a->m_outDx, b->m_outDx);
    PrintIfDiff(at, path, a->m_outDy, b->m_outDy);
}

void CompareChannels(const Where& at, const std::string& path, const CAnimCurveChannel* a, const CAnimCurveChannel* b)
{
    PrintIfDiff(at, path, a->m_pName, b->m_pName);
    PrintIfDiff(at, path, a->m_type, b->m_type);
    PrintIfDiff(at, path, a->m_iterations, b->m_iterations);
    PrintIfDiff(at, path, a->m_pointCount, b->m_pointCount);
    // Points are paired by index, so unequal counts end the comparison here. This also keeps k
    // inside both lists.
    if (a->m_pointCount != b->m_pointCount) return;
    for (int32_t k = 0; k < a->m_pointCount; ++k)
        ComparePoints(at, path + ".points[" + std::to_string(k) + "]", a->m_pPoints[k], b->m_pPoints[k]);
}

void CompareCurves(const Where& at, const std::string& path, const CAnimCurve* a, const CAnimCurve* b)
{
    PrintIfDiff(at, path, a->m_pName, b->m_pName);
    PrintIfDiff(at, path, a->m_channelCount, b->m_channelCount);
    PrintIfDiff(at, path, static_cast<int32_t>(a->m_fromGameData), static_cast<int32_t>(b->m_fromGameData));
    // As with points, channels are walked only when both curves have the same number of them.
    if (a->m_channelCount != b->m_channelCount) return;
    for (int32_t k = 0; k < a->m_channelCount; ++k)
        CompareChannels(at, path + ".channels[" + std::to_string(k) + "]", a->m_pChannels[k], b->m_pChannels[k]);
}

void CompareArrays(const Where& at, const std::string& path, const RefArray* a, const RefArray* b)
{
    // Two null arrays are equal and print nothing. With one null, the line shows 0 for the missing
    // side.
    if (a == nullptr || b == nullptr) {
        if (a != b)
            g_DebugConsole->Output("Instance %d (%s) diff in %s arrays: %d %d\n", at.i, at.object, path.c_str(),
                                   Low32(a), Low32(b));
        return;
    }
    if (a->m_length != b->m_length) {
        g_DebugConsole->Output("Instance %d (%s) diff in %s array lengths: %d %d\n", at.i, at.object, path.c_str(),
                               a->m_length, b->m_length);
        return;
    }
    // Items go back through RollbackDiff_CompareValues, so nested arrays and objects also pass the
    // check for things already visited. The path grows with each level, for example
    // varMap.grid[2][0].
    for (int32_t k = 0; k < a->m_length; ++k)
        RollbackDiff_CompareValues(at.context, at.i, at.object, path + "[" + std::to_string(k) + "]", &a->m_pItems[k],
                                   &b->m_pItems[k]);
}

// A method's self as method_get_self gives it: undefined when unbound, the
// id of a bound instance, else the bound struct.
RValue MethodSelf(const OVObjectBase* method)
{
    RValue argument;
    // The const_cast is needed because a value holds a plain object pointer.
    RValue_InitObject(&argument, const_cast<OVObjectBase*>(method));
    RValue self;
    RValue_InitUndefined(&self);
    F_MethodGetSelf(self, nullptr, nullptr, 1, &argument);
    return self;
}

void CompareObjects(const Where& at, const std::string& path, const OVObjectBase* a, const OVObjectBase* b)
{
    if (a == nullptr || b == nullptr) {
        if (a != b)
            g_DebugConsole->Output("Instance %d (%s) diff in %s ojbs: %d %d\n", at.i, at.object, path.c_str(), Low32(a),
                                   Low32(b));
        return;
    }
    // Must come before the switch: the casts there take the type of b from the kind of a.
    if (a->m_objectKind != b->m_objectKind) {
        g_DebugConsole->Output("Instance %d (%s) diff in %s kind: %u %u\n", at.i, at.object, path.c_str(),
                               static_cast<uint32_t>(a->m_objectKind), static_cast<uint32_t>(b->m_objectKind));
        return;
    }
    switch (a->m_objectKind) {
    case OBJECT_KIND_METHOD: {
        RValue selfA = MethodSelf(a);
        RValue selfB = MethodSelf(b);
        RollbackDiff_CompareValues(at.context, at.i, at.object, path, &selfA, &selfB);
        // MethodSelf returns values that belong to this function, so both are released once they
        // have been compared.
        RValue_Release(&selfA);
        RValue_Release(&selfB);
        break;
    }
    case OBJECT_KIND_ANIMCURVE:
        CompareCurves(at, path, static_cast<const CAnimCurve*>(a), static_cast<const CAnimCurve*>(b));
        break;
    case OBJECT_KIND_ANIMCURVE_CHANNEL:
        CompareChannels(at, path, static_cast<const CAnimCurveChannel*>(a), static_cast<const CAnimCurveChannel*>(b));
        break;
    case OBJECT_KIND_CURVE_POINT:
        ComparePoints(at, path, static_cast<const CCurvePoint*>(a), static_cast<const CCurvePoint*>(b));
        break;
    default: break;
    }
    // Members may sit in either store, so an object counts as having variables when one of the two
    // is present.
    const bool hasA = a->m_pVariables != nullptr || a->m_pSlots != nullptr;
    const bool hasB = b->m_pVariables != nullptr || b->m_pSlots != nullptr;
    // Each object level adds its own .varMap: member x of a struct held in the instance variable
    // pos is reported as varMap.pos.varMap.x.
    if (hasA && hasB)
        RollbackDiff_CompareVariables(at.context, at.i, at.object, path + ".varMap", a, b);
    else if (hasA || hasB)
        g_DebugConsole->Output("Instance %d (%s) diff in %s obj varmaps: 0x%x 0x%x\n", at.i, at.object, path.c_str(),
                               static_cast<uint32_t>(Low32(a->m_pVariables)),
                               static_cast<uint32_t>(Low32(b->m_pVariables)));
}

// The thing a value shares with others: its object or array record; null for plain values.
const void* SharedPart(const RValue* value)
{
    // A null object or array gives null as well, so it is never entered in the set of visited
    // things.
    switch (RValue_Kind(value)) {
    case VALUE_OBJECT: return value->obj;
    case VALUE_ARRAY: return value->arr;
    default: return nullptr;
    }
}

void CompareInstances(RollbackDiffContext* context, int32_t i, const CInstance* a, const CInstance* b)
{
    // Both instances are labelled with the object name of the base one. If the rollback one has
    // another object, the line for i_objectindex shows it.
    const char* name = Object_GetName(a->i_objectindex);
    const Where at{context, i, name != nullptr ? name : "<undefined>"};
    PrintIfDiffUnsigned(at, "m_Instflags", a->m_Instflags, b->m_Instflags);
    PrintIfDiff(at, "i_objectindex", a->i_objectindex, b->i_objectindex);
    PrintIfDiff(at, "i_spriteindex", a->i_spriteindex, b->i_spriteindex);
    // Pairs each label with a pointer to a member, so one loop can read the same field from both
    // instances. A new float field needs only a new row.
    const struct {
        const char* name;
        float CInstance::*field;
    } floats[] = {
        {"i_sequencePos", &CInstance::i_sequencePos}, {"i_lastSequencePos", &CInstance::i_lastSequencePos},
        {"i_sequenceDir", &CInstance::i_sequenceDir}, {"i_imageindex", &CInstance::i_imageindex},
        {"i_imagespeed", &CInstance::i_imagespeed},   {"i_imagescalex", &CInstance::i_imagescalex},
        {"i_imagescaley", &CInstance::i_imagescaley}, {"i_imageangle", &CInstance::i_imageangle},
        {"i_imagealpha", &CInstance::i_imagealpha},
    };
    for (const auto& field : floats) PrintIfDiff(at, field.name, a->*field.field, b->*field.field);
    PrintIfDiffUnsigned(at, "i_imageblend", a->i_imageblend, b->i_imageblend);
    PrintIfDiff(at, "i_maskindex", a->i_maskindex, b->i_maskindex);
    // A second table and not more rows in the first, so that the report follows the order of the
    // record, where blend and mask come between the two groups.
    const struct {
        const char* name;
        float CInstance::*field;
    } motion[] = {
        {"i_depth", &CInstance::i_depth},         {"i_x", &CInstance::i_x},
        {"i_y", &CInstance::i_y},                 {"i_xstart", &CInstance::i_xstart},
        {"i_ystart", &CInstance::i_ystart},       {"i_xprevious", &CInstance::i_xprevious},
        {"i_yprevious", &CInstance::i_yprevious}, {"i_direction", &CInstance::i_direction},
        {"i_speed", &CInstance::i_speed},         {"i_friction", &CInstance::i_friction},
        {"i_gravitydir", &CInstance::i_gravitydir}, {"i_gravity", &CInstance::i_gravity},
        {"i_hspeed", &CInstance::i_hspeed},       {"i_vspeed", &CInstance::i_vspeed},
    };
    for (const auto& field : motion) PrintIfDiff(at, field.name, a->*field.field, b->*field.field);
    // Index 2 is the right side and index 1 the top. The lines follow the order of the stream, not
    // that of the array.
    PrintIfDiff(at, "i_bbox.left", a->i_bbox[0], b->i_bbox[0]);
    PrintIfDiff(at, "i_bbox.right", a->i_bbox[2], b->i_bbox[2]);
    PrintIfDiff(at, "i_bbox.top", a->i_bbox[1], b->i_bbox[1]);
    PrintIfDiff(at, "i_bbox.bottom", a->i_bbox[3], b->i_bbox[3]);
    // The bit is also part of m_Instflags, so a difference here shows up in the flags line as
    // well.
    PrintIfDiff(at, "persistent", (a->m_Instflags & INSTANCE_PERSISTENT) != 0 ? 1 : 0,
                (b->m_Instflags & INSTANCE_PERSISTENT) != 0 ? 1 : 0);
    for (int32_t k = 0; k < INSTANCE_ALARM_COUNT; ++k) PrintIfDiff(at, "timer[]", a->timer[k], b->timer[k]);
    const InstancePathRecord* pa = a->pPath;
    const InstancePathRecord* pb = b->pPath;
    // Presence is settled first. In the branch below a non-null pa means that pb is non-null too,
    // and two missing records print nothing.
    if ((pa == nullptr) != (pb == nullptr)) {
        g_DebugConsole->Output("Diff in paths %d: orig path exists: %d rollback path exists: %d\n", i,
                               pa != nullptr ? 1 : 0, pb != nullptr ? 1 : 0);
    } else if (pa != nullptr) {
        PrintIfDiff(at, "pPath->i_pathindex", pa->i_pathindex, pb->i_pathindex);
        PrintIfDiff(at, "pPath->i_pathposition", pa->i_pathposition, pb->i_pathposition);
        PrintIfDiff(at, "pPath->i_pathpositionprevious", pa->i_pathpositionprevious, pb->i_pathpositionprevious);
        PrintIfDiff(at, "pPath->i_pathspeed", pa->i_pathspeed, pb->i_pathspeed);
        PrintIfDiff(at, "pPath->i_pathscale", pa->i_pathscale, pb->i_pathscale);
        PrintIfDiff(at, "pPath->i_pathorientation", pa->i_pathorientation, pb->i_pathorientation);
        PrintIfDiff(at, "pPath->i_pathend", pa->i_pathend, pb->i_pathend);
        PrintIfDiff(at, "pPath->i_pathxstart", pa->i_pathxstart, pb->i_pathxstart);
        PrintIfDiff(at, "pPath->i_pathystart", pa->i_pathystart, pb->i_pathystart);
        PrintIfDiff(at, "pPath->i_timelineindex", pa->i_timelineindex, pb->i_timelineindex);
        PrintIfDiff(at, "pPath->i_timelineprevposition", pa->i_timelineprevposition, pb->i_timelineprevposition);
        PrintIfDiff(at, "pPath->i_timelineposition", pa->i_timelineposition, pb->i_timelineposition);
        PrintIfDiff(at, "pPath->i_timelinespeed", pa->i_timelinespeed, pb->i_timelinespeed);
    }
    PrintIfDiff(at, "m_nMouseOver", static_cast<int32_t>(a->m_nMouseOver), static_cast<int32_t>(b->m_nMouseOver));
    PrintIfDiff(at, "i_lastImageNumber", a->i_lastImageNumber, b->i_lastImageNumber);
    const bool hasA = a->m_pVariables != nullptr;
    const bool hasB = b->m_pVariables != nullptr;
    if (hasA && hasB)
        RollbackDiff_CompareVariables(context, i, at.object, "varMap", a, b);
    else if (hasA || hasB)
        g_DebugConsole->Output("Diff in varMaps [%d]: orig varMap exists: %u rollback varMap exists: %u\n", i,
                               hasA ? 1u : 0u, hasB ? 1u : 0u);
}

}  // namespace

void RollbackDiff_CompareVariables(RollbackDiffContext* context, int32_t i, const char* objectName,
                                   const std::string& path, const OVObjectBase* base, const OVObjectBase* rollback)
{
    std::vector<RollbackVariable> a;
    std::vector<RollbackVariable> b;
    // Both lists come from the same sorting, so equal sets of variables line up index by index.
    RollbackState_SortedVariables(base, &a);
    RollbackState_SortedVariables(rollback, &b);
    size_t k = 0;
    for (; k < a.size() && k < b.size(); ++k) {
        // The label uses the base variable's name, also when the rollback side has another id at
        // this index.
        const std::string entry = path + "." + Variable_NameById(nullptr, a[k].id);
        if (a[k].id == b[k].id)
            RollbackDiff_CompareValues(context, i, objectName, entry, a[k].value, b[k].value);
        else
            g_DebugConsole->Output("Instance %d (%s) diff in variable ids %s: %d %d\n", i, objectName, entry.c_str(),
                                   a[k].id, b[k].id);
    }
    // Reports what is left of the longer list. Ids {1, 2, 3} against {1, 3} compare 1 with 1,
    // print 2 against 3 as different ids, and end at k = 2 with the numbers 3 and 0. Lists of
    // equal length print nothing here.
    if (k < a.size() || k < b.size())
        g_DebugConsole->Output("Diff in number of hashmap elements [%d]: orig iter state: %u rollback iter state: %u\n",
                               i, k < a.size() ? static_cast<uint32_t>(k + 1) : 0u,
                               k < b.size() ? static_cast<uint32_t>(k + 1) : 0u);
}

void RollbackDiff_CompareValues(RollbackDiffContext* context, int32_t i, const char* objectName,
                                const std::string& path, const RValue* base, const RValue* rollback)
{
    const Where at{context, i, objectName};
    // Compares the whole kind word, extra bits included. It does not return, so the payloads are
    // compared as well.
    if (base->kind != rollback->kind)
        g_DebugConsole->Output("Instance %d (%s) diff in kind of rvalues of %s: %d %d\n", i, objectName, path.c_str(),
                               static_cast<int32_t>(base->kind), static_cast<int32_t>(rollback->kind));
    const void* sharedA = SharedPart(base);
    const void* sharedB = SharedPart(rollback);
    if (sharedA != nullptr || sharedB != nullptr) {
        // insert gives false in second when the address was already there, so seen means met
        // earlier with this context. Null is not inserted. The address goes in before the contents
        // are compared, which is what stops a struct that contains itself.
        const bool seenA = sharedA != nullptr && !context->seen.insert(sharedA).second;
        const bool seenB = sharedB != nullptr && !context->seen.insert(sharedB).second;
        if (seenA && seenB) return;
        // The two sides share differently. If the base holds one struct in two variables and the
        // rollback holds two equal structs, the second variable finds only the base one visited.
        // The contents are then not compared again.
        if (seenA || seenB) {
            g_DebugConsole->Output(
                "Instance %d (%s) diff in graph structure: orig instance seen: %u rollback instance seens: %u\n", i,
                objectName, seenA ? 1u : 0u, seenB ? 1u : 0u);
            return;
        }
    }
    switch (RValue_Kind(base)) {
    case VALUE_REAL:
        // Compared with float precision, so reals that differ only in their last digits, such as
        // 0.1 and 0.100000000001, count as equal.
        PrintIfDiff(at, path, static_cast<float>(base->real), static_cast<float>(rollback->real));
        break;
    case VALUE_BOOL:
        // The payload of a bool is a real, as RollbackState_ReadValue stores it. Truncated, true
        // prints as 1.
        PrintIfDiff(at, path, Real_TruncateToInt32(base->real), Real_TruncateToInt32(rollback->real));
        break;
    case VALUE_INT32: PrintIfDiff(at, path, base->v32, rollback->v32); break;
    case VALUE_PTR:
    case VALUE_INT64:
    case VALUE_REF:
        // The payload is taken as one unsigned number, so an int64 of -1 prints as
        // 18446744073709551615.
        PrintIfDiff(at, path, static_cast<uint64_t>(base->v64), static_cast<uint64_t>(rollback->v64));
        break;
    case VALUE_STRING: PrintIfDiff(at, path, RValue_GetStringOrEmpty(base), RValue_GetStringOrEmpty(rollback)); break;
    // The other side's payload is read as the base kind's; a value of another
    // kind holds no array or object, so it counts as the missing one.
    case VALUE_ARRAY:
        CompareArrays(at, path, base->arr, RValue_Kind(rollback) == VALUE_ARRAY ? rollback->arr : nullptr);
        break;
    case VALUE_OBJECT:
        CompareObjects(at, path, base->obj, RValue_Kind(rollback) == VALUE_OBJECT ? rollback->obj : nullptr);
        break;
    // These kinds have no payload. A difference can only lie in the kind word, which was reported
    // above.
    case VALUE_UNDEFINED:
    case VALUE_NULL: break;
    default: Error_Show("Type unknown\n"); break;
    }
}

void RollbackDiff_Report(RollbackDiffContext* context, const uint8_t* base, int32_t baseLength,
                         const uint8_t* rollback, int32_t rollbackLength)
{
    g_DebugConsole->Output("============= Diff =============\n");
    const int32_t shorter = baseLength < rollbackLength ? baseLength : rollbackLength;
    // When one state is a prefix of the other, or both are equal, this ends at the shorter length:
    // two equal states of 200 bytes print position 200.
    int32_t firstDiff = 0;
    while (firstDiff < shorter && base[firstDiff] == rollback[firstDiff]) ++firstDiff;
    g_DebugConsole->Output("Diff at byte position %d\n", firstDiff);
    // A negative length counts as empty; converted directly it would become a huge size.
    RollbackReader inA(base, static_cast<size_t>(baseLength > 0 ? baseLength : 0));
    RollbackReader inB(rollback, static_cast<size_t>(rollbackLength > 0 ? rollbackLength : 0));
    const uint64_t frameA = inA.U64();
    const uint64_t frameB = inB.U64();
    // A 32-bit number lies between the frame and the instance list. It is read only to step over
    // it, so the list starts at byte 12.
    inA.S32();
    inB.S32();
    if (frameA != frameB)
        g_DebugConsole->Output("Diff in current frame: base: %llu rollback: %llu\n",
                               static_cast<unsigned long long>(frameA), static_cast<unsigned long long>(frameB));
    if (baseLength != rollbackLength)
        g_DebugConsole->Output("Diff in state len: base: %d rollback: %d\n", baseLength, rollbackLength);
    std::vector<CInstance*> a;
    std::vector<CInstance*> b;
    // A failed read does not end the report. The instances read up to then stay in the vector and
    // are compared if both sides have the same number.
    if (!RollbackState_ReadInstanceList(&inA, &a)) g_DebugConsole->Output("Couldn't deserialize orig instances\n");
    if (!RollbackState_ReadInstanceList(&inB, &b)) g_DebugConsole->Output("Couldn't deserialize rollback instances\n");
    // Pairing goes by position, so with unequal numbers no instances are compared at all.
    if (a.size() != b.size()) {
        g_DebugConsole->Output("Diff in number of instances: %d != %d\n", static_cast<int32_t>(a.size()),
                               static_cast<int32_t>(b.size()));
    } else {
        // One context serves all pairs, so a struct reached from two instances is compared in full
        // only the first time.
        for (size_t i = 0; i < a.size(); ++i) CompareInstances(context, static_cast<int32_t>(i), a[i], b[i]);
    }
    // Freed last, because the comparison works on pointers into these instances. The addresses
    // collected in context->seen mean nothing from here on.
    RollbackState_FreeDetached(&a);
    RollbackState_FreeDetached(&b);
    g_DebugConsole->Output("=========== End Diff ===========\n");
}

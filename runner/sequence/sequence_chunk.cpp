// The sequence record: name, playback mode, speed and its type, length,
// origin, volume; the broadcast-message keyframes; the tracks (each with its
// tags, owned curves, sub-tracks and keyframes); the event table; the moment
// keyframes. Every offset counts from the start of the file.
#include "runner/sequence/sequence_chunk.h"

#include <cstring>
#include <vector>

#include "runner/assets/sprite_runtime.h"
#include "runner/core/console.h"
#include "runner/core/gc/gc.h"
#include "runner/core/object/method_call.h"
#include "runner/core/object/struct_building.h"
#include "runner/core/string/string_helpers.h"
#include "runner/core/value/conversions.h"
#include "runner/core/value/value.h"
#include "runner/gamedata/chunk_view.h"
#include "runner/script/builtin_table.h"
#include "runner/sequence/animcurve.h"
#include "runner/sequence/sequence_manager.h"
#include "runner/sequence/sequence_objects.h"
#include "runner/sequence/sequence_track.h"

namespace {

constexpr uint32_t kKeyframeHeaderBytes = 20;
constexpr uint32_t kSmallestChannelBytes = 8;
constexpr uint32_t kTrackHeaderBytes = 32;
// Deeper nesting than any editor makes; it bounds the reader's recursion.
constexpr int32_t kMaxTrackDepth = 64;
constexpr int32_t kNamedEventCount = 7;
constexpr const char* kEventMembers[kNamedEventCount] = {
    "event_create", "event_destroy", "event_clean_up", "event_step", "event_step_begin", "event_step_end",
    "event_async_system",
};

// A cursor over the file. The first fault stops it: every later read gives 0
// and the reason stays for the report.
struct Cursor {
    const ChunkView& file;
    uint32_t at;
    const char* fault = nullptr;

    bool Ok() const { return fault == nullptr; }
    void Stop(const char* why)
    {
        if (fault == nullptr) fault = why;
    }
    uint32_t U32()
    {
        uint32_t word = 0;
        if (fault != nullptr) return 0;
        if (!file.FileWord(at, &word)) {
            Stop("runs past the end of the file");
            return 0;
        }
        at += 4;
        return word;
    }
    int32_t I32() { return static_cast<int32_t>(U32()); }
    float F32()
    {
        const uint32_t word = U32();
        float value;
        std::memcpy(&value, &word, 4);
        return value;
    }
    const char* Text() { return file.Text(U32()); }
    // Whether count records of at least size bytes each fit after the cursor.
    bool Fits(uint32_t count, uint32_t size)
    {
        if (fault != nullptr) return false;
        if (at > file.fileSize || count > (file.fileSize - at) / size) {
            Stop("gives a count that runs past the end of the file");
            return false;
        }
        return true;
    }
    // To a multiple of 4 from the start of the file.
    void Align()
    {
        if (at > file.fileSize)
            Stop("runs past the end of the file");
        else
            at = (at + 3u) & ~3u;
    }
};

struct TrackKind {
    const char* name;  // the type name after its first two characters
    int32_t type;
};
constexpr TrackKind kTrackKinds[] = {
    {"RealTrack", TRACK_REAL},
    {"GraphicTrack", TRACK_GRAPHIC},
    {"InstanceTrack", TRACK_INSTANCE},
    {"ParticleTrack", TRACK_PARTICLE},
    {"ColourTrack", TRACK_COLOUR},
    {"SpriteFramesTrack", TRACK_SPRITE_FRAMES},
    {"SequenceTrack", TRACK_SEQUENCE},
    {"AudioTrack", TRACK_AUDIO},
    {"TextTrack", TRACK_TEXT},
    {"GroupTrack", TRACK_GROUP},
    {"ClipMaskTrack", TRACK_CLIPMASK},
    {"ClipMask_Mask", TRACK_CLIPMASK_MASK},
    {"ClipMask_Subject", TRACK_CLIPMASK_SUBJECT},
    {"StringTrack", TRACK_STRING},
    {"BoolTrack", TRACK_BOOL},
    {"AudioEffectTrack", TRACK_AUDIO_EFFECT},
};

// 0 for a name no kind has.
int32_t TrackTypeOf(const char* typeName)
{
    if (typeName == nullptr || typeName[0] == '\0' || typeName[1] == '\0') return 0;
    for (const TrackKind& kind : kTrackKinds)
        if (std::strcmp(typeName + 2, kind.name) == 0) return kind.type;
    return 0;
}

// --- channel records, one reader per key class ------------------------------------------

void ReadFields(Cursor& in, CGraphicTrackKey* key) { key->m_spriteIndex = in.I32(); }
void ReadFields(Cursor& in, CInstanceTrackKey* key) { key->m_objectIndex = in.I32(); }
void ReadFields(Cursor& in, CParticleTrackKey* key) { key->m_particleSystemIndex = in.I32(); }
void ReadFields(Cursor& in, CSequenceTrackKey* key) { key->m_sequenceIndex = in.I32(); }
void ReadFields(Cursor& in, CSpriteFramesTrackKey* key) { key->m_imageIndex = in.I32(); }
void ReadFields(Cursor& in, CBoolTrackKey* key) { key->m_value = static_cast<uint8_t>(in.U32() & 0xffu); }
void ReadFields(Cursor& in, CStringTrackKey* key) { key->SetValue(in.Text()); }

void ReadFields(Cursor& in, CAudioTrackKey* key)
{
    key->m_soundIndex = in.I32();
    key->m_emitterIndex = in.I32();
    key->m_playbackMode = in.I32();
}

void ReadFields(Cursor& in, CTextTrackKey* key)
{
    key->SetText(in.Text());
    key->m_wrap = in.U32() == 1 ? 1 : 0;
    key->m_alignment = in.I32();
    key->m_fontIndex = in.I32();
}

void ReadFields(Cursor& in, CMessageEventKey* key)
{
    const uint32_t count = in.U32();
    if (!in.Fits(count, 4)) return;
    std::vector<const char*> texts(count);
    for (const char*& text : texts) text = in.Text();
    key->SetMessages(texts.data(), static_cast<int32_t>(count));
}

// Only the first name follows, whatever the count says.
void ReadFields(Cursor& in, CMomentEventKey* key)
{
    if (in.I32() > 0) key->SetEventName(in.Text());
}

// The curve flag and index; an embedded curve follows the record at once.
void ReadCurve(Cursor& in, CCurveKeyBase* key)
{
    key->m_embeddedFlag = static_cast<int32_t>(in.U32());
    key->m_curveIndex = in.I32();
    if (!in.Ok() || key->m_embeddedFlag == 0) return;
    auto* curve = new CAnimCurve();
    key->SetEmbeddedCurve(curve);
    if (!AnimCurve_ReadRecord(in.file, &in.at, curve, false)) in.Stop("has an embedded curve that runs past the file");
}

void ReadFields(Cursor& in, CRealTrackKey* key)
{
    key->m_value = in.F32();
    ReadCurve(in, key);
}

void ReadFields(Cursor& in, CColorTrackKey* key)
{
    key->m_colour = in.U32();
    ReadCurve(in, key);
}

void ReadFields(Cursor& in, CAudioEffectTrackKey* key)
{
    key->m_value = in.F32();
    ReadCurve(in, key);
}

// --- keyframes ---------------------------------------------------------------------------

// A keyframe count and the keyframes into the store. Event keyframes (a
// sequence length given) have length 0, and a key just short of the end
// goes to the end.
template <typename Key>
void ReadKeyframes(Cursor& in, CKeyFrameStoreBase* store, const float* eventLength = nullptr)
{
    const uint32_t count = in.U32();
    if (!in.Fits(count, kKeyframeHeaderBytes)) return;
    for (uint32_t i = 0; i < count && in.Ok(); ++i) {
        float key = in.F32();
        float length = in.F32();
        const uint8_t stretch = in.U32() != 0 ? 1 : 0;
        const uint8_t disabled = in.U32() != 0 ? 1 : 0;
        const uint32_t channels = in.U32();
        if (!in.Fits(channels, kSmallestChannelBytes)) return;
        KeyChannelMap* map = KeyChannelMap_Create();
        for (uint32_t c = 0; c < channels && in.Ok(); ++c) {
            auto* channelKey = new Key();
            channelKey->m_channel = in.I32();
            ReadFields(in, channelKey);
            map->Insert(channelKey->m_channel, channelKey);
        }
        if (eventLength != nullptr) {
            const float end = *eventLength;
            if (end - 0.0002f < key && key < end) key = end;
            length = 0.0f;
        }
        // A keyframe cut short is dropped; so is a second one at the same key.
        // The keys left without a keyframe go with the next collection.
        if (!in.Ok() || !store->AddKeyframe(key, length, stretch, disabled, map)) delete map;
    }
}

// Into the store the track's links lead to when it holds the same key class,
// else into the track's own.
template <typename Key>
void ReadTrackKeyframes(Cursor& in, CSequenceBaseTrack* track)
{
    auto* own = static_cast<CKeyFrameStoreBase*>(track->GetKeyframeStore());
    auto* linked = dynamic_cast<CKeyFrameStore<Key>*>(track->ResolveKeyframeStore());
    ReadKeyframes<Key>(in, linked != nullptr ? linked : own);
}

void ReadKeyframeBlock(Cursor& in, CSequenceBaseTrack* track)
{
    if (track->GetKeyframeStore() == nullptr) return;  // groups and clip masks
    in.Align();
    if (auto* parameters = dynamic_cast<CSequenceParameterTrack*>(track)) parameters->m_interpolation = in.I32();
    switch (track->m_type) {
    case TRACK_GRAPHIC: ReadTrackKeyframes<CGraphicTrackKey>(in, track); break;
    case TRACK_INSTANCE: ReadTrackKeyframes<CInstanceTrackKey>(in, track); break;
    case TRACK_PARTICLE: ReadTrackKeyframes<CParticleTrackKey>(in, track); break;
    case TRACK_SEQUENCE: ReadTrackKeyframes<CSequenceTrackKey>(in, track); break;
    case TRACK_SPRITE_FRAMES: ReadTrackKeyframes<CSpriteFramesTrackKey>(in, track); break;
    case TRACK_BOOL: ReadTrackKeyframes<CBoolTrackKey>(in, track); break;
    case TRACK_STRING: ReadTrackKeyframes<CStringTrackKey>(in, track); break;
    case TRACK_AUDIO: ReadTrackKeyframes<CAudioTrackKey>(in, track); break;
    case TRACK_TEXT: ReadTrackKeyframes<CTextTrackKey>(in, track); break;
    case TRACK_REAL: ReadTrackKeyframes<CRealTrackKey>(in, track); break;
    case TRACK_COLOUR: ReadTrackKeyframes<CColorTrackKey>(in, track); break;
    case TRACK_AUDIO_EFFECT: ReadTrackKeyframes<CAudioEffectTrackKey>(in, track); break;
    default: break;
    }
}

// --- tracks ------------------------------------------------------------------------------

void ReadTags(Cursor& in, CSequenceBaseTrack* track, uint32_t count)
{
    if (!in.Fits(count, 4)) return;
    for (uint32_t i = 0; i < count && in.Ok(); ++i) {
        switch (in.U32()) {
        case TRACK_TAG_LINK: {
            const int32_t target = in.I32();
            if (in.Ok()) track->SetTag(new TagLink(target));
            break;
        }
        case TRACK_TAG_INVISIBLE: track->SetTag(new TagInvisible()); break;
        case TRACK_TAG_DISABLE: track->SetTag(new TagDisable()); break;
        default: break;  // nothing follows an unknown tag
        }
    }
}

// Only curves can be read: any other resource has no length to skip.
void ReadOwnedResources(Cursor& in, CSequenceBaseTrack* track, uint32_t count)
{
    if (!in.Fits(count, 4)) return;
    for (uint32_t i = 0; i < count && in.Ok(); ++i) {
        const uint32_t tagOffset = in.U32();
        if (tagOffset == 0) continue;
        const char* tag = in.file.Text(tagOffset);
        if (tag == nullptr || std::strcmp(tag, "QWAnimCurve") != 0) {
            in.Stop("has an owned resource of an unknown kind");
            return;
        }
        CAnimCurve* curve = AnimCurve_Create(&g_AnimCurveTable);
        if (curve == nullptr) {
            in.Stop("has a curve the curve table cannot take");
            return;
        }
        if (!AnimCurve_ReadRecord(in.file, &in.at, curve, false)) {
            AnimCurve_Remove(&g_AnimCurveTable, curve);
            in.Stop("has an owned curve that runs past the file");
            return;
        }
        track->AddOwnedCurve(curve);
    }
}

// One track record and what it holds; null when its header cannot be read
// or names no kind. A track cut short keeps what was read.
CSequenceBaseTrack* ReadTrack(Cursor& in, int32_t depth)
{
    if (depth > kMaxTrackDepth) {
        in.Stop("nests its tracks too deeply");
        return nullptr;
    }
    if (!in.Fits(1, kTrackHeaderBytes)) return nullptr;
    const char* typeName = in.Text();
    const char* name = in.Text();
    const int32_t subType = in.I32();
    const int32_t traits = in.I32();
    const uint32_t creationFlag = in.U32();
    const uint32_t tagCount = in.U32();
    const uint32_t resourceCount = in.U32();
    const uint32_t subTrackCount = in.U32();
    const int32_t type = TrackTypeOf(typeName);
    if (type == 0) {
        in.Stop("has a track of an unknown kind");
        return nullptr;
    }
    CSequenceBaseTrack* track = SequenceTrack_Create(type);
    String_Replace(&track->m_pName, name);
    track->m_subType = subType;
    track->m_traits = traits;
    track->m_creationFlag = creationFlag != 0 ? 1 : 0;
    ReadTags(in, track, tagCount);
    ReadOwnedResources(in, track, resourceCount);
    if (in.Fits(subTrackCount, kTrackHeaderBytes)) {
        for (uint32_t i = 0; i < subTrackCount && in.Ok(); ++i)
            if (CSequenceBaseTrack* sub = ReadTrack(in, depth + 1)) track->AddSubTrack(sub);
    }
    if (in.Ok()) ReadKeyframeBlock(in, track);
    return track;
}

void ReadEventTable(Cursor& in, CSequence* sequence)
{
    const uint32_t count = in.U32();
    if (!in.Fits(count, 8)) return;
    for (uint32_t i = 0; i < count && in.Ok(); ++i) {
        const int32_t event = in.I32();
        const char* name = in.Text();
        if (name == nullptr || name[0] == '\0') continue;
        ++sequence->m_eventCount;
        // Only the events a sequence has members for are kept.
        if (event < 0 || event >= kNamedEventCount) continue;
        int32_t callable = -1;
        if (Builtin_Find(name, &callable)) sequence->m_pEventMap->Insert(event, callable);
    }
}

// The method of a callable id, as `method` makes it; false for an id that names nothing.
bool MethodOf(int32_t callable, RValue* method)
{
    Method_NewUnbound(method, callable, nullptr, nullptr);
    return RValue_Kind(method) == VALUE_OBJECT && method->obj != nullptr;
}

void ResolveSequence(CSequence* sequence)
{
    sequence->m_pEventMap->ForEach([sequence](int32_t event, int32_t callable) {
        RValue method;
        if (event >= 0 && event < kNamedEventCount && MethodOf(callable, &method))
            OVObjectBase_SetMemberValue(sequence, kEventMembers[event], &method, 0);
    });
    CKeyFrameStore<CMomentEventKey>* moments = sequence->m_pMomentKeyframes;
    for (int32_t i = 0; moments != nullptr && i < moments->m_count; ++i) {
        KeyChannelMap* channels = moments->m_pKeyframes[i]->m_pChannels;
        // A moment keyframe without a key has nothing to resolve.
        CTrackKeyBase* first = nullptr;
        if (channels != nullptr)
            channels->ForEach([&first](int32_t, CTrackKeyBase* key) {
                if (first == nullptr) first = key;
            });
        auto* key = static_cast<CMomentEventKey*>(first);
        if (key == nullptr || key->m_eventName == nullptr) continue;
        int32_t callable = -1;
        RValue method;
        if (Builtin_Find(key->m_eventName, &callable) && MethodOf(callable, &method))
            OVObjectBase_SetMemberValue(key, "event", &method, 0);
        key->SetEventName(nullptr);
    }
}

// The sequence a sprite record carries: not in the table, rooted while the
// sprite holds it.
OVObjectBase* ReadSpriteSequence(const ChunkView& file, uint32_t record, int32_t* xOrigin, int32_t* yOrigin)
{
    auto* sequence = new CSequence();
    GC_AddRoot(sequence);
    sequence->LoadFromChunk(file, record);
    *xOrigin = Real_TruncateToInt32(sequence->m_xOrigin);
    *yOrigin = Real_TruncateToInt32(sequence->m_yOrigin);
    return sequence;
}

void ReleaseSpriteSequence(OVObjectBase* sequence) { GC_RemoveRoot(sequence); }

[[maybe_unused]] const bool s_spriteSequencesHooked =
    (g_SpriteHooks.readSequence = ReadSpriteSequence, g_SpriteHooks.releaseSequence = ReleaseSpriteSequence, true);

}  // namespace

bool CSequence::LoadFromChunk(const ChunkView& file, uint32_t record)
{
    if (file.file == nullptr || record == 0) return true;
    Cursor in{file, record};
    SetName(in.Text());
    m_playbackMode = in.I32();
    m_playbackSpeed = in.F32();
    m_playbackSpeedType = in.I32();
    m_length = in.F32();
    m_xOrigin = static_cast<float>(in.I32());
    m_yOrigin = static_cast<float>(in.I32());
    m_volume = in.F32();
    ReadKeyframes<CMessageEventKey>(in, m_pMessageEventKeyframes, &m_length);
    const uint32_t trackCount = in.U32();
    if (in.Fits(trackCount, kTrackHeaderBytes)) {
        for (uint32_t i = 0; i < trackCount && in.Ok(); ++i)
            if (CSequenceBaseTrack* track = ReadTrack(in, 0)) AddTrack(track);
    }
    ReadEventTable(in, this);
    ReadKeyframes<CMomentEventKey>(in, m_pMomentKeyframes, &m_length);
    if (in.Ok()) return true;
    g_DebugConsole->Output("Sequence %s: the record %s; the rest of it is not read\n",
                           m_pName != nullptr ? m_pName : "<unnamed>", in.fault);
    return false;
}

bool SEQN_Load(const ChunkView& chunk)
{
    if (chunk.length == 0) return true;
    uint32_t count = 0;
    if (!chunk.Word(4, &count) || count > (chunk.length - 8) / 4) {
        g_DebugConsole->Output("SEQN: the sequence count does not fit in the chunk; no sequences read\n");
        return true;
    }
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t record = 0;
        chunk.Word(8 + 4 * i, &record);
        CSequence* sequence = SequenceManager::AddSequence(new CSequence());
        if (sequence == nullptr) continue;
        sequence->LoadFromChunk(chunk, record);
        sequence->m_fromGameData = 1;
    }
    return true;
}

int32_t Sequence_Find(const char* name)
{
    if (name == nullptr) return -1;
    for (int32_t i = 0; i < SequenceManager::s_sequenceLength; ++i) {
        const CSequence* sequence = SequenceManager::s_sequences[i];
        if (sequence != nullptr && sequence->m_pName != nullptr && std::strcmp(sequence->m_pName, name) == 0)
            return i;
    }
    return -1;
}

void Sequence_GetIds(std::vector<int32_t>* ids)
{
    for (int32_t i = 0; i < SequenceManager::s_sequenceLength; ++i)
        if (SequenceManager::s_sequences[i] != nullptr) ids->push_back(i);
}

bool Sequence_ResolveEventNames()
{
    for (int32_t i = 0; i < SequenceManager::s_sequenceLength; ++i)
        if (CSequence* sequence = SequenceManager::s_sequences[i]) ResolveSequence(sequence);
    return true;
}

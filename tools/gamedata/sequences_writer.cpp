/*
 * Serialises timelines and sequences into their chunks. Both chunks reserve a table of record
 * offsets and patch a slot when its record is reached, while empty slots stay 0. A timeline's
 * parts are linked by offsets, but a sequence's parts are written inline one after another, so the
 * order of the writes is the format there. Tracks recurse into their sub-tracks, and one keyframe
 * routine serves tracks, messages and moments alike.
 */
#include "tools/gamedata/sequences_writer.h"

#include <cstring>
#include <string>

#include "tools/gamedata/animcurves_writer.h"
#include "tools/gamedata/chunk_builder.h"
#include "tools/gamedata/game_description.h"

namespace gamedata {

namespace {

// The kind name after its first two characters.
std::string KindOf(const SequenceTrackDescription& track)
{
    // "GMRealTrack" gives "RealTrack". A missing name, or one of two characters or fewer, gives an
    // empty kind, which HasKeys accepts and IsParameterKind does not.
    return track.typeName && track.typeName->size() > 2 ? track.typeName->substr(2) : std::string();
}

// Kinds named here end after their sub-tracks, without even a keyframe count. Any other kind,
// known or not, gets a keyframe list.
bool HasKeys(const std::string& kind)
{
    return kind != "GroupTrack" && kind != "ClipMaskTrack" && kind != "ClipMask_Mask" && kind != "ClipMask_Subject";
}

// These kinds carry an interpolation word ahead of their keyframe count.
bool IsParameterKind(const std::string& kind)
{
    return kind == "RealTrack" || kind == "ColourTrack" || kind == "AudioEffectTrack";
}

// Writes the count and then the keyframes inline. A channel's fields carry neither a count nor a
// type tag, so the caller must supply them in the number and order that the track's kind calls
// for.
void WriteKeyframes(ChunkBuilder& chunk, const std::vector<SequenceKeyframeDescription>& keyframes)
{
    chunk.U32(static_cast<uint32_t>(keyframes.size()));
    for (const SequenceKeyframeDescription& keyframe : keyframes) {
        chunk.F32(keyframe.key);
        chunk.F32(keyframe.length);
        chunk.U32(keyframe.stretch);
        chunk.U32(keyframe.disabled);
        chunk.U32(static_cast<uint32_t>(keyframe.channels.size()));
        for (const SequenceChannelDescription& channel : keyframe.channels) {
            chunk.I32(channel.channel);
            for (const SequenceField& field : channel.fields) {
                // The variant's alternative picks the form of the word: integer, float bits or
                // string reference. The last branch expects the optional string, and std::get
                // throws if the field holds anything else.
                if (const auto* word = std::get_if<uint32_t>(&field))
                    chunk.U32(*word);
                else if (const auto* real = std::get_if<float>(&field))
                    chunk.F32(*real);
                else
                    chunk.StringRef(std::get<std::optional<std::string>>(field));
            }
            // An embedded curve follows its channel's fields directly, with no offset leading to
            // it.
            if (channel.embeddedCurve) WriteAnimCurveRecord(chunk, *channel.embeddedCurve, false);
        }
    }
}

void WriteTrack(ChunkBuilder& chunk, const SequenceTrackDescription& track)
{
    chunk.StringRef(track.typeName);
    chunk.StringRef(track.name);
    chunk.I32(track.subType);
    chunk.I32(track.traits);
    chunk.U32(track.creationFlag);
    // The three counts stand together ahead of the items they count, so they cannot be moved next
    // to their loops.
    chunk.U32(static_cast<uint32_t>(track.tags.size()));
    chunk.U32(static_cast<uint32_t>(track.resources.size()));
    chunk.U32(static_cast<uint32_t>(track.subTracks.size()));
    for (const SequenceTagDescription& tag : track.tags) {
        chunk.U32(tag.kind);
        // The target word exists for kind 0 alone; a tag of another kind is one word long.
        if (tag.kind == 0) chunk.U32(tag.target);
    }
    for (const SequenceResourceDescription& resource : track.resources) {
        chunk.StringRef(resource.typeTag);
        if (resource.curve) WriteAnimCurveRecord(chunk, *resource.curve, false);
    }
    // Sub-tracks come before this track's own keyframes, each complete with its own descendants.
    for (const SequenceTrackDescription& sub : track.subTracks) WriteTrack(chunk, sub);
    const std::string kind = KindOf(track);
    if (!HasKeys(kind)) return;
    // Every field is a whole word, so the cursor is already aligned.
    if (IsParameterKind(kind)) chunk.U32(track.interpolation);
    WriteKeyframes(chunk, track.keyframes);
}

}  // namespace

void WriteTimelines(GameDataWriter& writer, const std::vector<std::optional<TimelineDescription>>& timelines)
{
    ChunkBuilder& chunk = writer.AddChunk("TMLN");
    chunk.U32(static_cast<uint32_t>(timelines.size()));
    const uint32_t recordSlots = chunk.Size();
    chunk.Pad(4 * timelines.size());
    for (size_t i = 0; i < timelines.size(); ++i) {
        if (!timelines[i]) continue;
        chunk.PatchLabelRef(recordSlots + 4 * static_cast<uint32_t>(i), chunk.Here());
        const TimelineDescription& timeline = *timelines[i];
        chunk.StringRef(timeline.name);
        chunk.U32(static_cast<uint32_t>(timeline.moments.size()));
        // The moment pairs start here, 8 bytes each, with the offset in the second word. For m = 2
        // that word is at momentSlots + 20.
        const uint32_t momentSlots = chunk.Size();
        for (const TimelineMomentDescription& moment : timeline.moments) {
            chunk.I32(moment.step);
            chunk.U32(0);
        }
        // A second pass, because the pairs must lie side by side before the first event record
        // begins.
        for (size_t m = 0; m < timeline.moments.size(); ++m) {
            chunk.PatchLabelRef(momentSlots + 8 * static_cast<uint32_t>(m) + 4, chunk.Here());
            const uint32_t eventRecord = chunk.Size();
            chunk.U32(0);
            chunk.U32(0);
            // The action record follows directly, so the offset just patched points right behind
            // the event record's two words.
            chunk.PatchLabelRef(eventRecord + 4, chunk.Here());
            // Eight zero words put the code index at +32 of the action record.
            chunk.Pad(32);
            chunk.I32(timeline.moments[m].codeIndex);
        }
    }
}

void WriteSequenceRecord(ChunkBuilder& chunk, const SequenceDescription& sequence)
{
    chunk.StringRef(sequence.name);
    chunk.U32(sequence.playbackMode);
    chunk.F32(sequence.playbackSpeed);
    chunk.U32(sequence.playbackSpeedType);
    chunk.F32(sequence.length);
    chunk.I32(sequence.xOrigin);
    chunk.I32(sequence.yOrigin);
    chunk.F32(sequence.volume);
    // Messages come before the tracks and moments after the events, both in the keyframe form.
    WriteKeyframes(chunk, sequence.messages);
    chunk.U32(static_cast<uint32_t>(sequence.tracks.size()));
    for (const SequenceTrackDescription& track : sequence.tracks) WriteTrack(chunk, track);
    chunk.U32(static_cast<uint32_t>(sequence.events.size()));
    for (const SequenceEventDescription& event : sequence.events) {
        chunk.I32(event.eventIndex);
        chunk.StringRef(event.function);
    }
    WriteKeyframes(chunk, sequence.moments);
}

void WriteSequences(GameDataWriter& writer, const std::vector<std::optional<SequenceDescription>>& sequences)
{
    ChunkBuilder& chunk = writer.AddChunk("SEQN");
    // This word precedes the count, so the offset slots start one word later than in the timeline
    // chunk.
    chunk.U32(1);
    chunk.U32(static_cast<uint32_t>(sequences.size()));
    const uint32_t recordSlots = chunk.Size();
    chunk.Pad(4 * sequences.size());
    for (size_t i = 0; i < sequences.size(); ++i) {
        if (!sequences[i]) continue;
        chunk.PatchLabelRef(recordSlots + 4 * static_cast<uint32_t>(i), chunk.Here());
        WriteSequenceRecord(chunk, *sequences[i]);
    }
}

}  // namespace gamedata

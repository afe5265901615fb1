// Writes one well-formed file image per asset chunk reader of
// asset_chunks_fuzzer: the selector byte, then a file whose first chunk is a
// chunk of that kind (its texts in the string chunk after it). The names the
// chunks give the target's game are the game's: the timeline's moments run
// its code entries 0 and 1, the extension's file is a script file whose
// initialisation and finalisation are its scripts ext_init and ext_final.
#include <cstdio>
#include <functional>
#include <string>

#include "tools/gamedata/animcurves_writer.h"
#include "tools/gamedata/chunk_builder.h"
#include "tools/gamedata/extensions_writer.h"
#include "tools/gamedata/game_description.h"
#include "tools/gamedata/particles_writer.h"
#include "tools/gamedata/paths_writer.h"
#include "tools/gamedata/sequences_writer.h"
#include "tools/gamedata/tags_writer.h"

using namespace gamedata;

namespace {

// Gives three channels, ch0 to ch2, that share the same three points and differ only in name and
// type, so one curve takes a reader through the types 0, 1 and 2.
AnimCurveDescription Curve()
{
    AnimCurveDescription curve{"curve", {}};
    for (uint32_t type : {0u, 1u, 2u}) {
        CurveChannelDescription channel{"ch" + std::to_string(type), type, 8, {}};
        channel.points = {{0.0f, 0.0f, -0.1f, 0.0f, 0.1f, 0.0f},
                          {0.5f, 1.0f, -0.1f, 0.2f, 0.1f, -0.2f},
                          {1.0f, 0.5f, 0.0f, 0.0f, 0.0f, 0.0f}};
        curve.channels.push_back(channel);
    }
    return curve;
}

// Builds a small tree: a group track holding the real and text tracks, with a graphic track beside
// it, then an event, a message and a moment on the sequence itself.
SequenceDescription Sequence()
{
    using F = std::vector<SequenceField>;
    SequenceDescription sequence;
    sequence.name = "seq";
    SequenceTrackDescription group;
    group.typeName = "GMGroupTrack";
    group.name = "group";
    group.tags = {{1, 0}, {2, 0}, {0, 7}};
    SequenceTrackDescription real;
    real.name = "real";
    real.resources = {{std::nullopt, std::nullopt}, {"QWAnimCurve", Curve()}};
    // One keyframe with two channels: the first carries a curve of its own, the second none and
    // 0xFFFFFFFF as its last field. The literals' suffixes matter, since they give each field its
    // type.
    real.keyframes = {{0.0f, 2.0f, 0, 0, {{0, F{1.5f, 1u, 5u}, Curve()}, {1, F{2.5f, 0u, static_cast<uint32_t>(-1)}}}}};
    SequenceTrackDescription text;
    text.typeName = "GMTextTrack";
    text.name = "text";
    // The optional string is spelled out because a bare literal is a character pointer, not the
    // string field meant here.
    text.keyframes = {{1.0f, 1.0f, 0, 0, {{0, F{std::optional<std::string>("hello"), 0u, 1u, 2u, 3u}}}}};
    SequenceTrackDescription graphic;
    graphic.typeName = "GMGraphicTrack";
    graphic.name = "graphic";
    graphic.keyframes = {{0.0f, 4.0f, 0, 0, {{0, F{0u}}}}};
    // The tracks are copied into their parents, so real and text must be complete before this
    // line, and group before the next; a later change to them would not reach the sequence.
    group.subTracks = {real, text};
    sequence.tracks = {group, graphic};
    sequence.events = {{0, "ev"}};
    sequence.messages = {{0.0f, 1.0f, 0, 0, {{0, F{1u, std::optional<std::string>("msg")}}}}};
    sequence.moments = {{2.0f, 1.0f, 0, 0, {{0, F{1u, std::optional<std::string>("moment")}}}}};
    return sequence;
}

}  // namespace

int main(int argc, char** argv)
{
    const std::string folder = argc > 1 ? argv[1] : ".";
    // Each call starts a fresh writer, so a seed holds just what its callback wrote. The selector
    // goes in front only after Finish, so the file image proper starts at byte 1 and its positions
    // count from there. The selector also names the file, chunk0 to chunk8.
    auto save = [&](uint8_t pick, const std::function<void(GameDataWriter&)>& write) {
        GameDataWriter writer;
        write(writer);
        std::vector<uint8_t> bytes = writer.Finish();
        bytes.insert(bytes.begin(), pick);
        const std::string path = folder + "/chunk" + std::to_string(pick) + ".bin";
        FILE* file = std::fopen(path.c_str(), "wb");
        if (file == nullptr) return;
        std::fwrite(bytes.data(), 1, bytes.size(), file);
        std::fclose(file);
    };
    // The empty second entry gives the reader a slot without an asset after a full one.
    save(0, [](GameDataWriter& w) { WriteSequences(w, {Sequence(), std::nullopt}); });
    save(1, [](GameDataWriter& w) { WriteAnimCurves(w, {Curve(), std::nullopt}); });
    save(2, [](GameDataWriter& w) { WriteTimelines(w, {TimelineDescription{"tl", {{0, 1}, {5, -1}}}, std::nullopt}); });
    save(3, [](GameDataWriter& w) {
        // The gap lies between two paths, so p1 must keep index 2 rather than move up to 1; it
        // also has just a single point.
        WritePaths(w, {PathDescription{"p0", 1, true, 4, {{0, 0, 100}, {10, 0, 50}, {10, 10, 100}}}, std::nullopt,
                       PathDescription{"p1", 0, false, 1, {{0, 0, 100}}}});
    });
    ParticleEmitterDescription emitter;
    emitter.name = "em";
    emitter.regionShape = 1;
    // The same emitter goes in twice, so two entries share the name em. Capturing by reference
    // works because save runs the callback before it returns.
    save(4, [&](GameDataWriter& w) { WriteParticleEmitters(w, {emitter, emitter}); });
    save(5, [](GameDataWriter& w) {
        WriteParticleSystems(w, {ParticleSystemDescription{"ps", 1, 2, 0, true, {0, 1, 7}}});
    });
    save(6, [](GameDataWriter& w) {
        ExtensionFunctionDescription function{"ext_fn", "ext_fn", 1, 12, 2, {2, 1}};
        ExtensionFileDescription file{"ext.qwl", "ext_init", "ext_final", 5, {function}};
        ExtensionOptionDescription option{"opt", "MQ==", 1};
        WriteExtensions(w, {ExtensionPackageDescription{"tag", "pkg", "1.0", {file}, {option}}, std::nullopt});
    });
    save(7, [](GameDataWriter& w) {
        // The entries use only names from the list in front, red and blue; the second entry
        // carries both.
        WriteTags(w, TagsDescription{1, {"red", "blue"}, {{1, 0, {"red"}}, {3, 2, {"red", "blue"}}}});
    });
    save(8, [](GameDataWriter& w) {
        // The second text is absent both in the key list and in the language's own list, so the
        // two lists keep the same length and match by position.
        WriteLanguages(w, LanguagesDescription{{"hello", std::nullopt}, {{"en", "GB", {"Hello", std::nullopt}}}});
    });
    return 0;
}

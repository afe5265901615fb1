// Feeds arbitrary bytes to the asset chunk readers read after the code, and
// follows what they accepted into a running game: the first byte picks the
// chunk (SEQN, ACRV, TMLN, PATH, PSEM, PSYS, EXTN, TAGS, LANG), the rest is
// a file image with that chunk's data at offset 16 (its length the chunk
// header's word at 12, cut to the image) and the texts its offsets point at
// after it, as make_asset_chunk_seeds writes them.
//
// The chunk goes into a small game's data file, written by the project's
// writer with the chunk first, so that the image's offsets hold, and the
// image's tail after it kept as a chunk the loader skips. Each input runs
// as one cycle of the runner (tools/fuzz/runner_cycle.h): both load passes,
// the room's start, five frames on the null device and the shut-down. The
// room has an instance layer and an asset layer that places sequence 0
// (for SEQN) or particle system 0 (for PSEM and PSYS); the one instance's
// code uses the chunk's assets as a game's code does:
//   SEQN  each sequence played as an element of the instance layer (its
//         tracks may show the game's sprite), its head read back and the
//         element destroyed at the last step;
//   ACRV  each curve's channels evaluated at points inside and outside 0..1;
//   TMLN  one timeline a step given to the instance and run, looping,
//         fast (the seeds' moments name code entries 0 and 1);
//   PATH  each path's sizes and positions read, the instance sent along the
//         first one;
//   PSEM, PSYS  every particle system asset created (the emitters, or the
//         systems, are then the game's own), stepped and drawn with the
//         room's frames and destroyed at the last step;
//   EXTN  each package's version and options asked for by name, its
//         functions looked up; the game's start runs the packages'
//         initialisation and its end their finalisation (the seeds' are
//         the game's scripts ext_init and ext_final);
//   TAGS  every asset key's tags asked for, and the assets holding them;
//   LANG  nothing reads the table yet: its texts are read where they lie.
// Never a crash, a hang, a read outside the file or a leak.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "runner/compiled_code/compiled_code.h"
#include "runner/core/value/conversions.h"
#include "runner/gamedata/chunk_view.h"
#include "runner/instance/events/event_types.h"
#include "runner/lookup/asset_tags.h"
#include "runner/script/builtin_variables.h"
#include "runner/system/extension_records.h"
#include "runner/system/language_table.h"
#include "tools/fuzz/fuzz_game.h"
#include "tools/gamedata/game_description.h"

namespace {

using qwl::Value;

enum Pick { SEQN, ACRV, TMLN, PATH, PSEM, PSYS, EXTN, TAGS, LANG, PICK_COUNT };
constexpr const char* kTags[] = {"SEQN", "ACRV", "TMLN", "PATH", "PSEM", "PSYS", "EXTN", "TAGS", "LANG"};
// Assets of a kind the code tries: the readers' tables are small in the seeds.
constexpr int32_t kAssetsTried = 4;
constexpr uint64_t kFrames = 5;

OVCVarRow s_sequenceExists{"sequence_exists", -1};
OVCVarRow s_layerSequenceCreate{"layer_sequence_create", -1};
OVCVarRow s_layerSequenceHeadpos{"layer_sequence_get_headpos", -1};
OVCVarRow s_layerSequenceLength{"layer_sequence_get_length", -1};
OVCVarRow s_layerSequenceDestroy{"layer_sequence_destroy", -1};
OVCVarRow s_animcurveExists{"animcurve_exists", -1};
OVCVarRow s_animcurveGet{"animcurve_get", -1};
OVCVarRow s_animcurveGetChannel{"animcurve_get_channel", -1};
OVCVarRow s_animcurveEvaluate{"animcurve_channel_evaluate", -1};
OVCVarRow s_timelineExists{"timeline_exists", -1};
OVCVarRow s_timelineMaxMoment{"timeline_max_moment", -1};
OVCVarRow s_timelineSize{"timeline_size", -1};
OVCVarRow s_pathExists{"path_exists", -1};
OVCVarRow s_pathGetNumber{"path_get_number", -1};
OVCVarRow s_pathGetLength{"path_get_length", -1};
OVCVarRow s_pathGetX{"path_get_x", -1};
OVCVarRow s_pathGetY{"path_get_y", -1};
OVCVarRow s_pathGetPointX{"path_get_point_x", -1};
OVCVarRow s_pathGetPointSpeed{"path_get_point_speed", -1};
OVCVarRow s_pathStart{"path_start", -1};
OVCVarRow s_partSystemCreate{"part_system_create", -1};
OVCVarRow s_partSystemDestroy{"part_system_destroy", -1};
OVCVarRow s_extensionExists{"extension_exists", -1};
OVCVarRow s_extensionVersion{"extension_get_version", -1};
OVCVarRow s_extensionOptionCount{"extension_get_option_count", -1};
OVCVarRow s_extensionOptionNames{"extension_get_option_names", -1};
OVCVarRow s_extensionOptions{"extension_get_options", -1};
OVCVarRow s_extensionOptionValue{"extension_get_option_value", -1};
OVCVarRow s_assetGetTags{"asset_get_tags", -1};
OVCVarRow s_assetHasTags{"asset_has_tags", -1};
OVCVarRow s_tagGetAssetIds{"tag_get_asset_ids", -1};
OVCVarRow s_tagGetAssets{"tag_get_assets", -1};

// The built-in variables the timeline code sets.
OVCVarRow s_timelineIndex{"timeline_index", -1};
OVCVarRow s_timelineRunning{"timeline_running", -1};
OVCVarRow s_timelineLoop{"timeline_loop", -1};
OVCVarRow s_timelineSpeed{"timeline_speed", -1};

Pick s_pick = SEQN;
int32_t s_steps = 0;
int32_t s_moments = 0;
std::vector<double> s_made;  // sequence elements or particle systems the code made

double Number(const Value& value) { return RValue_AsReal(value.get()); }

Value Ref(int32_t type, int32_t index)
{
    Value value;
    RValue_InitRefTyped(value.get(), type, index);
    return value;
}

// A call whose runtime error the game's code catches, as its own would;
// s_failed tells whether it raised one.
bool s_failed = false;
template <typename... Args>
Value Call(CInstance* self, CInstance* other, const OVCVarRow& row, Args&&... args)
{
    Value result;
    s_failed = true;
    fuzz_support::CatchScriptErrors([&] {
        qwl::CallBuiltin(self, other, result.get(), row, args...);
        s_failed = false;
    });
    return result;
}

bool Exists(CInstance* self, CInstance* other, const OVCVarRow& row, int32_t type, int32_t index)
{
    return Number(Call(self, other, row, Ref(type, index))) != 0.0;
}

void PlaySequences(CInstance* self, CInstance* other)
{
    Value layer("Instances"), x(64.0), y(48.0);
    for (int32_t i = 0; i < kAssetsTried; ++i) {
        if (!Exists(self, other, s_sequenceExists, REFTYPE_SEQUENCE, i)) continue;
        Value element = Call(self, other, s_layerSequenceCreate, layer, x, y, Ref(REFTYPE_SEQUENCE, i));
        if (Number(element) >= 0) s_made.push_back(Number(element));
    }
}

void EndSequences(CInstance* self, CInstance* other)
{
    for (double made : s_made) {
        Value element(made);
        Call(self, other, s_layerSequenceHeadpos, element);
        Call(self, other, s_layerSequenceLength, element);
        Call(self, other, s_layerSequenceDestroy, element);
    }
}

void EvaluateCurves(CInstance* self, CInstance* other)
{
    for (int32_t i = 0; i < kAssetsTried; ++i) {
        if (!Exists(self, other, s_animcurveExists, REFTYPE_ANIMCURVE, i)) continue;
        Value curve = Call(self, other, s_animcurveGet, Ref(REFTYPE_ANIMCURVE, i));
        for (int32_t c = 0; c < 8; ++c) {
            Value index(static_cast<double>(c));
            Value channel = Call(self, other, s_animcurveGetChannel, curve, index);
            if (s_failed) break;
            for (double at : {-0.5, 0.0, 0.25, 0.5, 0.999, 1.0, 2.0}) {
                Value position(at);
                Call(self, other, s_animcurveEvaluate, channel, position);
            }
        }
    }
}

void SetVariable(CInstance* self, const OVCVarRow& row, Value value) { BuiltinVar_Set(self, row.id, ARRAY_INDEX_NO_INDEX, value.get()); }

// One timeline a frame: the instance's step runs its moments.
void RunTimeline(CInstance* self, CInstance* other)
{
    const int32_t i = s_steps - 1;
    if (i >= kAssetsTried || !Exists(self, other, s_timelineExists, REFTYPE_TIMELINE, i)) return;
    Call(self, other, s_timelineMaxMoment, Ref(REFTYPE_TIMELINE, i));
    Call(self, other, s_timelineSize, Ref(REFTYPE_TIMELINE, i));
    fuzz_support::CatchScriptErrors([&] {
        SetVariable(self, s_timelineIndex, Ref(REFTYPE_TIMELINE, i));
        SetVariable(self, s_timelineLoop, Value(true));
        SetVariable(self, s_timelineSpeed, Value(3.5));
        SetVariable(self, s_timelineRunning, Value(true));
    });
}

void FollowPaths(CInstance* self, CInstance* other)
{
    bool started = false;
    for (int32_t i = 0; i < kAssetsTried; ++i) {
        if (!Exists(self, other, s_pathExists, REFTYPE_PATH, i)) continue;
        Value path = Ref(REFTYPE_PATH, i);
        const double points = Number(Call(self, other, s_pathGetNumber, path));
        Call(self, other, s_pathGetLength, path);
        for (double at : {-1.0, 0.0, 0.3, 0.5, 1.0}) {
            Value position(at);
            Call(self, other, s_pathGetX, path, position);
            Call(self, other, s_pathGetY, path, position);
        }
        for (double n : {-1.0, 0.0, points - 1, points}) {
            Value point(n);
            Call(self, other, s_pathGetPointX, path, point);
            Call(self, other, s_pathGetPointSpeed, path, point);
        }
        if (!started) {
            Value speed(7.5), restart(1.0), relative(0.0);
            Call(self, other, s_pathStart, path, speed, restart, relative);
            started = true;
        }
    }
}

void CreateParticleSystems(CInstance* self, CInstance* other)
{
    for (int32_t i = 0; i < kAssetsTried; ++i) {
        Value system = Call(self, other, s_partSystemCreate, Ref(REFTYPE_PARTICLE_SYSTEM_RESOURCE, i));
        if (RValue_Kind(system.get()) != VALUE_UNDEFINED && Number(system) >= 0) s_made.push_back(Number(system));
    }
}

void DestroyParticleSystems(CInstance* self, CInstance* other)
{
    for (double made : s_made) {
        Value system;
        RValue_InitRefTyped(system.get(), REFTYPE_PARTICLE_SYSTEM_INSTANCE, static_cast<int32_t>(made));
        Call(self, other, s_partSystemDestroy, system);
    }
}

void AskExtensions(CInstance* self, CInstance* other)
{
    for (size_t p = 0; p < g_ExtensionPackages.size() && p < 8; ++p) {
        const CExtensionPackage* package = g_ExtensionPackages[p].get();
        if (package == nullptr || package->name.CStr() == nullptr) continue;
        Value name(package->name.CStr());
        Call(self, other, s_extensionExists, name);
        Call(self, other, s_extensionVersion, name);
        Call(self, other, s_extensionOptionCount, name);
        Call(self, other, s_extensionOptionNames, name);
        Call(self, other, s_extensionOptions, name);
        for (const auto& option : package->options) {
            if (option == nullptr || option->name.CStr() == nullptr) continue;
            Value optionName(option->name.CStr());
            Call(self, other, s_extensionOptionValue, name, optionName);
        }
        for (const auto& file : package->files)
            for (const auto& function : file->functions)
                if (function != nullptr && function->name.CStr() != nullptr)
                    Extension_FindFunctionId(function->name.CStr());
    }
}

void AskTags(CInstance* self, CInstance* other)
{
    for (int32_t kind : {0, 1, 3, 5, 8, 11, 12, 13}) {
        Value type(static_cast<double>(kind));
        for (int32_t i = 0; i < kAssetsTried; ++i) {
            Value index(static_cast<double>(i));
            Call(self, other, s_assetGetTags, index, type);
            std::vector<const char*> tags;
            if (!AssetTags_Get(AssetTag_Key(i, kind), &tags)) continue;
            for (const char* tag : tags) {
                Value text(tag);
                Call(self, other, s_assetHasTags, index, text, type);
                Call(self, other, s_tagGetAssetIds, text, type);
                Call(self, other, s_tagGetAssets, text);
            }
        }
    }
}

// Nothing reads the language table yet; its texts must lie in the file.
void ReadLanguages()
{
    size_t total = 0;
    const LanguageTable& table = g_LanguageTable;
    for (int32_t e = 0; e < table.entryCount; ++e)
        if (table.entryNames[e] != nullptr) total += std::strlen(table.entryNames[e]);
    for (int32_t l = 0; l < table.languageCount; ++l) {
        const LanguageRecord& language = table.languages[l];
        if (language.name != nullptr) total += std::strlen(language.name);
        if (language.region != nullptr) total += std::strlen(language.region);
        for (int32_t e = 0; e < table.entryCount; ++e)
            if (language.texts[e] != nullptr) total += std::strlen(language.texts[e]);
    }
    static volatile size_t s_sink;
    s_sink = total;
}

void Step(CInstance* self, CInstance* other)
{
    ++s_steps;
    const bool first = s_steps == 1, last = s_steps == static_cast<int32_t>(kFrames);
    switch (s_pick) {
    case SEQN:
        if (first) PlaySequences(self, other);
        if (last) EndSequences(self, other);
        break;
    case ACRV:
        if (first) EvaluateCurves(self, other);
        break;
    case TMLN: RunTimeline(self, other); break;
    case PATH:
        if (first) FollowPaths(self, other);
        break;
    case PSEM:
    case PSYS:
        if (first) CreateParticleSystems(self, other);
        if (last) DestroyParticleSystems(self, other);
        break;
    case EXTN:
        if (first) AskExtensions(self, other);
        break;
    case TAGS:
        if (first) AskTags(self, other);
        break;
    case LANG:
        if (first) ReadLanguages();
        break;
    case PICK_COUNT: break;
    }
}

// The code entries 0 and 1, which the seeds' timeline moments name.
void Moment(CInstance*, CInstance*) { ++s_moments; }

// The scripts the seeds' extension file names for its initialisation and
// finalisation.
RValue* ExtensionScript(CInstance*, CInstance*, RValue* result, int32_t, RValue**)
{
    RValue_InitUndefined(result);
    return result;
}

fuzz_support::GameCode s_code(
    {&s_sequenceExists, &s_layerSequenceCreate, &s_layerSequenceHeadpos, &s_layerSequenceLength,
     &s_layerSequenceDestroy, &s_animcurveExists, &s_animcurveGet, &s_animcurveGetChannel, &s_animcurveEvaluate,
     &s_timelineExists, &s_timelineMaxMoment, &s_timelineSize, &s_pathExists, &s_pathGetNumber, &s_pathGetLength,
     &s_pathGetX, &s_pathGetY, &s_pathGetPointX, &s_pathGetPointSpeed, &s_pathStart, &s_partSystemCreate,
     &s_partSystemDestroy, &s_extensionExists, &s_extensionVersion, &s_extensionOptionCount,
     &s_extensionOptionNames, &s_extensionOptions, &s_extensionOptionValue, &s_assetGetTags, &s_assetHasTags,
     &s_tagGetAssetIds, &s_tagGetAssets},
    {&s_timelineIndex, &s_timelineRunning, &s_timelineLoop, &s_timelineSpeed});

// The game around the chunk: the code's rows are added once, the file is
// written for each input.
gamedata::GameDescription& Game()
{
    static gamedata::GameDescription game = [] {
        gamedata::GameDescription description;
        description.header.gameName = "Corvellan";
        description.header.windowWidth = 128;
        description.header.windowHeight = 128;
        description.header.roomOrder = {0};
        description.header.lastInstanceId = 100100;
        gamedata::ObjectDescription object;
        object.name = "obj_user";
        s_code.AddCode(description, "qwl_Timeline_moment_0", Moment);
        s_code.AddCode(description, "qwl_Timeline_moment_1", Moment);
        s_code.AddEvent(description, object, EVENT_STEP, 0, "qwl_Object_obj_user_Step_0", Step);
        s_code.AddScript(description, "ext_init", ExtensionScript);
        s_code.AddScript(description, "ext_final", ExtensionScript);
        description.objects = {object};

        gamedata::SpriteDescription sprite;
        sprite.name = "spr_user";
        sprite.frames = {{"", std::vector<uint32_t>(9, 0xFFFF0000u)}, {"", std::vector<uint32_t>(9, 0x80FF0000u)}};
        sprite.width = sprite.height = 3;
        description.sprites = {sprite};
        description.texturePageSize = 16;
        description.textureGroups = {{"Default", "", "", false, {0}}};

        gamedata::RoomDescription room;
        room.name = "rm_user";
        room.width = 128;
        room.height = 128;
        room.recordVersion = 2;
        gamedata::RoomInstanceDescription placed;
        placed.x = 32;
        placed.y = 32;
        placed.id = 100001;
        room.instances = {placed};
        gamedata::RoomLayerDescription instances;
        instances.name = "Instances";
        instances.id = 1;
        instances.instanceIds = {100001};
        gamedata::RoomLayerDescription assets;
        assets.name = "Assets";
        assets.id = 2;
        assets.type = gamedata::ROOM_LAYER_ASSETS;
        assets.depth = 100;
        room.layers = {instances, assets};
        description.rooms = {room};
        return description;
    }();
    return game;
}

// The room's asset layer places sequence 0 when the input gives the
// sequences, particle system 0 when it gives the particle chunks; the
// particle assets the game has itself when the input gives the other chunk:
// two emitters, and a system of both.
void PlaceAssets(gamedata::GameDescription& game, Pick pick)
{
    gamedata::RoomLayerDescription& assets = game.rooms[0]->layers[1];
    assets.sequences.clear();
    assets.particles.clear();
    if (pick == SEQN) {
        gamedata::RoomLayerSpriteDescription sequence;
        sequence.name = "seq_placed";
        sequence.asset = 0;
        sequence.x = 16;
        sequence.y = 16;
        assets.sequences = {sequence};
    }
    if (pick == PSEM || pick == PSYS) {
        gamedata::RoomLayerParticleDescription particles;
        particles.name = "ps_placed";
        particles.system = 0;
        particles.x = 48;
        particles.y = 48;
        assets.particles = {particles};
    }
    game.particleEmitters.clear();
    game.particleSystems.clear();
    gamedata::ParticleEmitterDescription emitter;
    emitter.name = "em_user";
    emitter.regionShape = 1;
    emitter.number = 3;
    if (pick == PSYS) game.particleEmitters = {emitter, emitter};
    if (pick == PSEM) game.particleSystems = {gamedata::ParticleSystemDescription{"ps_user", 0, 0, 0, false, {0, 1}}};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    if (size < 1 + 16 || size > 1u << 20) return 0;
    s_pick = static_cast<Pick>(bytes[0] % PICK_COUNT);
    const uint8_t* image = bytes + 1;
    const auto imageSize = static_cast<uint32_t>(size - 1);
    uint32_t length = 0;
    std::memcpy(&length, image + 12, 4);
    length = std::min(length, imageSize - 16);

    // The chunk's data where the image has it, then the rest of the image
    // after the next 8 bytes, which become the header of a chunk the load
    // skips, so that every offset of the image is an offset of the file.
    // That chunk is padded to a word, so that the game's own chunks after
    // it are aligned as the writer aligns them.
    gamedata::GameDescription& game = Game();
    game.leadingChunks.clear();
    game.leadingChunks.push_back({kTags[s_pick], std::vector<uint8_t>(image + 16, image + 16 + length)});
    const uint32_t tail = 16 + length + 8;
    std::vector<uint8_t> rest;
    if (tail <= imageSize) rest.assign(image + tail, image + imageSize);
    rest.resize(rest.size() + (4 - (length + rest.size()) % 4) % 4, 0);
    game.leadingChunks.push_back({"DAFL", std::move(rest)});
    PlaceAssets(game, s_pick);
    const std::vector<uint8_t> written = gamedata::WriteGameData(game);

    s_steps = 0;
    s_moments = 0;
    s_made.clear();
    s_code.RunFrames(written, kFrames);
    return 0;
}

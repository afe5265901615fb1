// What a game-data file holds, as the writer takes it: built in code by tests,
// or read from a JSON description by mkgamedata.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "tools/gamedata/code_writer.h"

namespace gamedata {

struct HeaderDescription {
    uint32_t formatVersion = 17;
    bool debug = false;  // built for debugging: the header's debug byte is 0
    std::optional<std::string> name;
    std::optional<std::string> configName;
    std::optional<std::string> gameName;
    std::optional<std::string> displayName;
    uint32_t lastInstanceId = 100000;
    uint32_t lastTileId = 10000000;
    uint32_t gameId = 0;
    int32_t windowWidth = 800;
    int32_t windowHeight = 480;
    uint32_t windowFlags = 0x2;
    uint64_t featureMask = 0;
    std::vector<int32_t> roomOrder;
    float gameSpeed = 60.0f;
};

// One event of an object: its type and subtype, and the code entry its one
// action runs (-1: an event without code).
struct EventDescription {
    int32_t type = 0;
    int32_t subtype = 0;
    int32_t codeIndex = -1;
};

struct PhysicsPointDescription {
    float x = 0.0f;
    float y = 0.0f;
};

// Physics settings; written for format 6 and later, friction, awake and
// kinematic only from format 9.
struct PhysicsDescription {
    bool enabled = false;
    bool sensor = false;
    int32_t shape = 0;
    float density = 0.0f;
    float restitution = 0.0f;
    int32_t group = 0;
    float linearDamping = 0.0f;
    float angularDamping = 0.0f;
    float friction = 0.2f;
    bool awake = true;
    bool kinematic = false;
    std::vector<PhysicsPointDescription> points;
};

struct ObjectDescription {
    std::optional<std::string> name;
    int32_t sprite = -1;  // the raw word: bit 31 may be set as a marker
    bool visible = true;
    bool managed = false;
    bool solid = false;
    int32_t depth = 0;
    bool persistent = false;
    int32_t parent = -1;
    int32_t mask = -1;
    PhysicsDescription physics;
    std::vector<EventDescription> events;
};

// One script slot: its name and code index, whose bit 31 marks a struct constructor.
struct ScriptDescription {
    std::string name;
    uint32_t codeIndex = 0;
};
constexpr uint32_t kScriptConstructorBit = 0x80000000u;

// An instance placed in a room; the codes are code indexes (-1 none).
struct RoomInstanceDescription {
    int32_t x = 0;
    int32_t y = 0;
    int32_t objectIndex = 0;
    int32_t id = 0;
    int32_t creationCode = -1;
    float xScale = 1.0f;
    float yScale = 1.0f;
    float imageSpeed = 1.0f;
    int32_t imageIndex = 0;
    uint32_t colour = 0xFFFFFFFF;
    float angle = 0.0f;
    int32_t preCreationCode = -1;
};

struct RoomViewDescription {
    bool visible = false;
    int32_t viewX = 0, viewY = 0, viewWidth = 640, viewHeight = 480;
    int32_t portX = 0, portY = 0, portWidth = 640, portHeight = 480;
    int32_t borderX = 32, borderY = 32;
    int32_t speedX = -1, speedY = -1;
    int32_t followObject = -1;
};

// A legacy background of a room record: ten words.
struct RoomBackgroundDescription {
    bool visible = false, foreground = false;
    int32_t backgroundIndex = -1;
    int32_t x = 0, y = 0;
    bool tileHorizontally = true, tileVertically = true;
    int32_t horizontalSpeed = 0, verticalSpeed = 0;
    bool stretch = false;
};

// Layers of a room record (record version 2 and later).
enum RoomLayerType : uint32_t {
    ROOM_LAYER_BACKGROUND = 1,
    ROOM_LAYER_INSTANCES = 2,
    ROOM_LAYER_ASSETS = 3,
    ROOM_LAYER_TILEMAP = 4,
    ROOM_LAYER_EFFECT = 6,
};

// One value of an effect parameter, written as text: type 0 number, 1 colour
// ("#" and hex digits), 2 text. Records of one name that follow each other
// are the components of one parameter.
struct RoomLayerEffectParamDescription {
    uint32_t type = 0;
    std::string name;
    std::optional<std::string> value;
};

struct RoomLayerBackgroundDescription {
    bool visible = true;
    bool secondFlag = false;
    int32_t sprite = -1;
    bool htiled = false;
    bool vtiled = false;
    bool stretch = false;
    uint32_t colour = 0xFFFFFFFF;  // blend in bits 0-23, alpha in 24-31
    float firstFrame = 0.0f;
    float speed = 1.0f;
    int32_t speedType = 0;
};

// A legacy tile of an asset layer.
struct RoomLayerTileDescription {
    int32_t x = 0, y = 0, background = -1, sourceLeft = 0, sourceTop = 0, width = 0, height = 0;
    float xScale = 1.0f, yScale = 1.0f;
    uint32_t colour = 0xFFFFFFFF;
};

// A sprite or sequence of an asset layer: for a sequence, frame is its head
// position and asset its sequence index.
struct RoomLayerSpriteDescription {
    std::optional<std::string> name;
    int32_t asset = -1;
    int32_t x = 0, y = 0;
    float xScale = 1.0f, yScale = 1.0f;
    uint32_t colour = 0xFFFFFFFF;
    float speed = 1.0f;
    int32_t speedType = 0;
    float frame = 0.0f;
    float angle = 0.0f;
};

struct RoomLayerParticleDescription {
    std::optional<std::string> name;
    int32_t system = -1;
    int32_t x = 0, y = 0;
    float xScale = 1.0f, yScale = 1.0f;
    uint32_t colour = 0xFFFFFFFF;
    float angle = 0.0f;
};

struct RoomLayerDescription {
    std::optional<std::string> name;
    int32_t id = 0;
    uint32_t type = ROOM_LAYER_INSTANCES;
    int32_t depth = 0;
    float xOffset = 0.0f, yOffset = 0.0f, hSpeed = 0.0f, vSpeed = 0.0f;
    bool visible = true;
    bool effectEnabled = true;
    std::optional<std::string> effectType;  // none: the layer has no effect description
    // Written whether or not there is an effect type.
    std::vector<RoomLayerEffectParamDescription> effectParams;
    RoomLayerBackgroundDescription background;            // type 1
    std::vector<int32_t> instanceIds;                     // type 2
    std::vector<RoomLayerTileDescription> tiles;          // type 3
    std::vector<RoomLayerSpriteDescription> sprites;      // type 3
    std::vector<RoomLayerSpriteDescription> sequences;    // type 3
    std::vector<RoomLayerParticleDescription> particles;  // type 3
    int32_t tileset = -1;                                 // type 4: negative, no tilemap
    int32_t tilemapWidth = 0, tilemapHeight = 0;
    std::vector<uint32_t> cells;  // row by row, packed by the writer
    // Written in place of the packed cells when set (tests of corrupt data).
    std::optional<std::vector<uint8_t>> packedCells;
};

struct RoomDescription {
    std::optional<std::string> name;
    std::optional<std::string> caption;
    int32_t width = 640;
    int32_t height = 480;
    int32_t speed = 30;
    bool persistent = false;
    uint32_t colour = 0xC0C0C0;
    bool showColour = true;
    int32_t creationCode = -1;  // code index, -1 none
    // Bit 0 enable views, bit 1 clear viewport background, bit 2 keep the display buffer.
    uint32_t flags = 0x2;
    int16_t recordVersion = 1;  // 2 and later add the layer list, 3 an empty sequence list
    std::vector<RoomBackgroundDescription> backgrounds;
    std::vector<RoomViewDescription> views;
    std::vector<RoomInstanceDescription> instances;
    std::vector<RoomLayerDescription> layers;  // written for record version 2 and later
    // The physics world, read from format 6 on.
    bool physicsWorld = false;
    float gravityX = 0.0f;
    float gravityY = 10.0f;
    float pixelsToMetres = 0.1f;
};

// A font baked from a font file (FreeType, 96 dots per inch) into a glyph atlas.
struct FontDescription {
    std::string name;                     // the asset name
    std::optional<std::string> typeface;  // default: the face's family name
    std::string file;                     // the font file baked
    float size = 12.0f;                   // points; a negative size is stored as given
    uint32_t first = 32;
    uint32_t last = 126;
    std::vector<uint32_t> extraCharacters;  // baked besides first..last (U+25AF, the fallback)
    bool bold = false;
    bool italic = false;
    bool antialias = true;
    uint32_t charset = 0;
    int32_t sdfSpread = 0;  // above 0: an SDF font
    float xScale = 1.0f;
    float yScale = 1.0f;
};

// The options chunk (OPTN). The flags use the new layout's bit numbers; the
// old layout is written from the same bits, word by word.
struct OptionsDescription {
    bool newFormat = true;
    uint32_t version = 2;                // new layout only
    uint32_t flags = 1u << 4 | 1u << 9;  // show the cursor, Alt+Enter toggles fullscreen
    int32_t percentage = 100;
    uint32_t windowColour = 0xFFFFFF;
    int32_t word9 = 0;
    int32_t word10 = 0;
    bool word14Flag = false;
    // Option constants in file order, "@@" names included.
    std::vector<std::pair<std::string, std::string>> constants;
};

// An image packed onto a texture page, from a PNG file or from pixels given
// in code (0xAABBGGRR words, rows from the top). Image i of the list is
// texture-page entry i.
struct TextureImageDescription {
    std::string name;
    std::string file;
    std::vector<uint32_t> pixels;
    int32_t width = 0;
    int32_t height = 0;
    bool embedded = false;  // listed by its name in the embedded-image table (EMBI)
};

// One entry of the effect chunk (FEDS): the effect's name and its JSON description.
// A sound asset: its file name (the name is the text before the last dot),
// kind (0: a WAV image in the data list, 1 to 100: an Ogg Vorbis file
// streamed from beside the game, 102: an Ogg Vorbis image in the data list
// streamed as it plays, 103: one decoded on load), gain and audio group;
// the encoded data goes to the data list of group 0 when the group is 0,
// else to the group's own file (WriteAudioGroupFile).
struct SoundDescription {
    std::string fileName;
    int32_t kind = 0;
    float gain = 1.0f;
    uint32_t group = 0;
    std::vector<uint8_t> data;
};

struct EffectDescription {
    std::string name;
    std::string info;
};

// A shader: GLSL texts for the vertex and pixel programs, written as the
// entry's first source-text pair, and the names of the vertex program's
// inputs (input i is location i; "in_" + a semantic name + an optional index,
// as "in_Position", "in_Color", "in_TexCoord0"). Leaving one text out writes
// the other as the build-time compiler message.
struct ShaderDescription {
    std::string name;
    uint32_t type = 2;  // matrices written to a type-1 shader arrive transposed
    std::optional<std::string> vertex;
    std::optional<std::string> pixel;
    std::vector<std::string> attributes;
};

// An animation curve (ACRV): named channels of points; a channel's type is 0
// linear, 1 Catmull-Rom, 2 Bezier. The handles are relative to their point.
struct CurvePointDescription {
    float x = 0.0f;
    float value = 0.0f;
    float inDx = 0.0f, inDy = 0.0f;
    float outDx = 0.0f, outDy = 0.0f;
};

struct CurveChannelDescription {
    std::string name;
    uint32_t type = 0;
    uint32_t iterations = 16;
    std::vector<CurvePointDescription> points;
};

struct AnimCurveDescription {
    std::string name;
    std::vector<CurveChannelDescription> channels;
};

// A timeline (TMLN): its name (none: an offset of 0) and its moments in step
// order, each running the code entry it names (-1: none).
struct TimelineMomentDescription {
    int32_t step = 0;
    int32_t codeIndex = -1;
};

struct TimelineDescription {
    std::optional<std::string> name;
    std::vector<TimelineMomentDescription> moments;
};

// A sequence (SEQN, or inside a sprite record). A channel record is written
// as its channel number and then its fields in order: words, floats and
// string offsets; a curve key's embedded curve follows its record.
using SequenceField = std::variant<uint32_t, float, std::optional<std::string>>;

struct SequenceChannelDescription {
    int32_t channel = 0;
    std::vector<SequenceField> fields;
    std::optional<AnimCurveDescription> embeddedCurve;
};

struct SequenceKeyframeDescription {
    float key = 0.0f;
    float length = 1.0f;
    uint32_t stretch = 0;
    uint32_t disabled = 0;
    std::vector<SequenceChannelDescription> channels;
};

// A tag: 0 a link to the track with that id, 1 invisible, 2 disabled.
struct SequenceTagDescription {
    uint32_t kind = 0;
    uint32_t target = 0;
};

// An owned resource: its type tag (none: an offset of 0) and, for
// "QWAnimCurve", the curve that follows it.
struct SequenceResourceDescription {
    std::optional<std::string> typeTag;
    std::optional<AnimCurveDescription> curve;
};

struct SequenceTrackDescription {
    std::optional<std::string> typeName = "GMRealTrack";
    std::optional<std::string> name;
    int32_t subType = 0;
    int32_t traits = 0;
    uint32_t creationFlag = 0;
    std::vector<SequenceTagDescription> tags;
    std::vector<SequenceResourceDescription> resources;
    std::vector<SequenceTrackDescription> subTracks;
    // Written for the kinds with keys (all but groups and clip masks); the
    // interpolation word only for the parameter kinds (Real, Colour, AudioEffect).
    uint32_t interpolation = 1;
    std::vector<SequenceKeyframeDescription> keyframes;
};

struct SequenceEventDescription {
    int32_t eventIndex = 0;
    std::optional<std::string> function;
};

struct SequenceDescription {
    std::optional<std::string> name;
    uint32_t playbackMode = 0;
    float playbackSpeed = 30.0f;
    uint32_t playbackSpeedType = 0;
    float length = 60.0f;
    int32_t xOrigin = 0;
    int32_t yOrigin = 0;
    float volume = 1.0f;
    std::vector<SequenceKeyframeDescription> messages;  // channel fields: n, then n strings
    std::vector<SequenceTrackDescription> tracks;
    std::vector<SequenceEventDescription> events;
    std::vector<SequenceKeyframeDescription> moments;  // channel fields: n, then one string
};

// A skeleton sprite's texts (skeleton_formats.md) and the images of its
// atlas pages, in the atlas's page order (0xAABBGGRR words, rows from the top).
struct SkeletonSpriteDescription {
    std::string json;
    std::string atlas;
    struct Page {
        int32_t width = 0;
        int32_t height = 0;
        std::vector<uint32_t> pixels;
    };
    std::vector<Page> pages;
};

// A sprite whose frames are images packed onto the texture pages: PNG files,
// or pixels given in code (0xAABBGGRR words, rows from the top), all of the
// frame size. Precise sprites get one mask a frame from the frames' alpha
// (separateMasks) or one mask of every frame's pixels.
struct SpriteFrameDescription {
    std::string file;
    std::vector<uint32_t> pixels;
};

// Vector art, written as the vector block of a vector sprite or as a file
// sprite_add loads. Counts are written from the arrays as given (indexes are
// not checked), so damaged art can be written too.
struct VectorFillDescription {
    uint32_t type = 1;  // 1 solid, 2 gradient, 3 bitmap; anything else: nothing follows
    uint32_t colour = 0;     // 0xAABBGGRR
    uint32_t kind = 0;       // gradient 0 linear, 1 radial; bitmap 0-3
    int32_t rampEntry = -1;  // written from version 8
    float transform[6] = {1, 0, 0, 0, 1, 0};  // a, b, tx, c, d, ty
    std::vector<std::pair<int32_t, uint32_t>> stops;  // ratio, colour
    uint32_t bitmapId = 0;
};
struct VectorMeshDescription {
    int32_t fillStyle = -1;
    int32_t lineStyle = -1;
    std::vector<float> fillVertices;  // x, y pairs
    std::vector<uint16_t> indexPairs;
    std::vector<uint16_t> fillTriangles;
    std::vector<float> lineVertices;
    std::vector<uint16_t> lineTriangles;
    std::vector<uint16_t> fillFringeEdges;
    std::vector<float> fillFringeOffsets;
    std::vector<uint16_t> lineFringeEdges;
    std::vector<float> lineFringeOffsets;
};
struct VectorSubshapeDescription {
    std::vector<VectorFillDescription> fills;
    std::vector<uint32_t> lineColours;
    std::vector<VectorMeshDescription> meshes;
};
struct VectorItemDescription {
    uint32_t type = 1;  // 1 shape, 2 bitmap, anything else empty
    uint32_t id = 0;
    std::vector<VectorSubshapeDescription> subshapes;
    uint32_t bitmapKind = 6;  // bitmap data kind 0-9
    uint32_t width = 0, height = 0;
    int32_t atlasEntry = -1;  // version 8 and above
    std::vector<uint8_t> data, alpha, palette;
};
struct VectorObjectDescription {
    int32_t item = 0;
    int32_t depth = 1;
    int32_t clipDepth = 0;
    int32_t placed = 1;
    int32_t multiply[4] = {256, 256, 256, 256};  // red, green, blue, alpha
    int32_t add[4] = {0, 0, 0, 0};
    float transform[6] = {1, 0, 0, 0, 1, 0};  // in art units (1/20 pixel)
};
struct VectorFrameDescription {
    std::vector<VectorObjectDescription> objects;
};
struct VectorArtDescription {
    uint32_t version = 6;  // 4 writes the short header
    std::vector<uint8_t> jpegTables;
    std::vector<VectorItemDescription> items;
    float bounds[4] = {0, 0, 0, 0};  // pixels: min x, max x, min y, max y
    std::vector<VectorFrameDescription> frames;
    uint32_t maskWidth = 0, maskHeight = 0;
    std::vector<std::vector<uint8_t>> masks;  // run-length streams
};

struct SpriteDescription {
    std::string name;
    int32_t width = 0;  // 0: the first frame's size
    int32_t height = 0;
    int32_t xOrigin = 0;
    int32_t yOrigin = 0;
    int32_t collisionKind = 1;  // 0 box, 1 precise, 2 rotated box
    int32_t bboxMode = 0;       // 0 automatic (the opaque pixels), 1 full image, 2 manual
    int32_t bboxLeft = 0, bboxTop = 0, bboxRight = 0, bboxBottom = 0;  // manual box
    bool separateMasks = true;
    bool trim = false;  // frames packed as their opaque pixels, placed by their page entries
    float playbackSpeed = 30.0f;
    int32_t playbackSpeedType = 0;
    std::vector<SpriteFrameDescription> frames;
    // The sequence the record carries (record version 2), after a word (0).
    std::optional<SequenceDescription> sequence;
    // A vector sprite: no frames; its size and box come from the art.
    std::optional<VectorArtDescription> vector;
    // A skeleton sprite: no frames; its atlas pages are packed as page entries.
    std::optional<SkeletonSpriteDescription> skeleton;
};

// A background or tileset (BGND): its image from a PNG file or from pixels
// given in code (0xAABBGGRR words, rows from the top), and for a tileset
// (record version 2) its tile grid. A trimmed image keeps only its opaque
// pixels on a page of its own, placed at their offset in the entry.
struct BackgroundDescription {
    std::string name;
    std::string file;
    std::vector<uint32_t> pixels;
    int32_t width = 0;
    int32_t height = 0;
    bool trimmed = false;
    bool transparent = false;
    bool smooth = false;
    bool preload = false;
    int32_t recordVersion = 2;
    int32_t tileWidth = 0;
    int32_t tileHeight = 0;
    int32_t tileBorderX = 0;  // around each tile on the image
    int32_t tileBorderY = 0;
    int32_t tileColumns = 0;
    int32_t framesPerTile = 1;
    int32_t tileCount = 0;
    int32_t collisionSprite = -1;
    int64_t frameLength = 0;  // microseconds
    // tileCount rows of framesPerTile tile images; empty: every tile shows itself.
    std::vector<int32_t> frames;
};

// How texture page `page` is stored: "png", "fioq" or "2zoq", inside the
// game data or, when external, as a file of its own beside the game.
struct TexturePageDescription {
    int32_t page = 0;
    std::string encoding = "png";
    bool external = false;
    uint32_t fileNumber = 0;
};

// A texture group (TGIN): its pages by index, and for a dynamic group the
// folder and extension of its page files; the sprite, font and tileset
// indices it lists are written as given.
struct TextureGroupDescription {
    std::string name;
    std::string directory;
    std::string extension;
    bool dynamic = false;
    std::vector<int32_t> pages;
    std::vector<int32_t> sprites;
    std::vector<int32_t> fonts;
    std::vector<int32_t> tilesets;
};

// The tags of one asset: its kind (as the asset lookup numbers kinds) and index.
struct AssetTagsDescription {
    uint32_t kind = 0;
    uint32_t index = 0;
    std::vector<std::string> tags;
};

// Every tag text, and the assets that carry tags.
struct TagsDescription {
    uint32_t version = 1;
    std::vector<std::string> tags;
    std::vector<AssetTagsDescription> assets;
};

// A language: its name, region and one text per entry (none: an offset of 0).
struct LanguageDescription {
    std::optional<std::string> name;
    std::optional<std::string> region;
    std::vector<std::optional<std::string>> texts;
};

struct LanguagesDescription {
    std::vector<std::optional<std::string>> entries;
    std::vector<LanguageDescription> languages;
};

// Extension packages (EXTN): files of native or script functions, and options
// whose values are base64 texts (kind 0 boolean, 1 number, 2 string).
struct ExtensionFunctionDescription {
    std::optional<std::string> name;
    std::optional<std::string> externalName;
    int32_t id = 0;
    int32_t callingKind = 12;
    int32_t returnType = 2;  // 1 a text, 2 a number
    std::vector<int32_t> argumentTypes;
};
struct ExtensionFileDescription {
    std::optional<std::string> fileName;
    std::optional<std::string> initName;
    std::optional<std::string> finalName;
    int32_t kind = 0;
    std::vector<ExtensionFunctionDescription> functions;
};
struct ExtensionOptionDescription {
    std::optional<std::string> name;
    std::optional<std::string> base64Value;
    int32_t kind = 0;
};
struct ExtensionPackageDescription {
    std::optional<std::string> tag;
    std::optional<std::string> name;
    std::optional<std::string> version;
    std::vector<ExtensionFileDescription> files;
    std::vector<ExtensionOptionDescription> options;
};

// One particle-emitter record (PSEM): an emitter asset with its own particle
// type. Colours are 0xAABBGGRR; the alpha byte gives the type's alphas.
struct ParticleEmitterDescription {
    std::string name;
    bool enabled = true;
    int32_t mode = 0;  // 0 stream, 1 burst
    float number = 1.0f;
    bool relative = false;
    float delayMin = 0.0f, delayMax = 0.0f;
    int32_t delayUnit = 1;
    float intervalMin = 0.0f, intervalMax = 0.0f;
    int32_t intervalUnit = 1;
    int32_t distribution = 0;
    int32_t regionShape = 0;
    float centreX = 0.0f, centreY = 0.0f, width = 0.0f, height = 0.0f;
    int32_t sprite = -1;
    int32_t shape = 0;
    float frame = 0.0f;
    bool animate = false, stretch = false, randomFrame = false;
    uint32_t colour[3] = {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF};
    bool additive = false;
    float lifeMin = 100.0f, lifeMax = 100.0f;
    float xscale = 1.0f, yscale = 1.0f;
    float sizeXMin = 1.0f, sizeXMax = 1.0f, sizeYMin = 1.0f, sizeYMax = 1.0f;
    float sizeXIncr = 0.0f, sizeYIncr = 0.0f, sizeXWiggle = 0.0f, sizeYWiggle = 0.0f;
    float speedMin = 0.0f, speedMax = 0.0f, speedIncr = 0.0f, speedWiggle = 0.0f;
    float gravAmount = 0.0f, gravDir = 270.0f;
    float dirMin = 0.0f, dirMax = 0.0f, dirIncr = 0.0f, dirWiggle = 0.0f;
    float angMin = 0.0f, angMax = 0.0f, angIncr = 0.0f, angWiggle = 0.0f;
    bool angRelative = false;
    int32_t deathType = 0, deathNumber = 0, stepType = 0, stepNumber = 0;
};

// One particle-system record (PSYS): a named list of emitter-asset indexes.
struct ParticleSystemDescription {
    std::optional<std::string> name;
    int32_t xorigin = 0, yorigin = 0;
    int32_t drawOrder = 0;
    bool globalSpace = false;
    std::vector<int32_t> emitters;
};

// A path: its control points {x, y, speed}; kind 0 straight, 1 smooth. The
// fields are written as given, so a test may write values the runner refuses.
struct PathPointDescription {
    float x = 0.0f;
    float y = 0.0f;
    float speed = 100.0f;
};
struct PathDescription {
    std::string name;
    uint32_t kind = 0;
    bool closed = true;
    uint32_t precision = 4;
    std::vector<PathPointDescription> points;
};

// A chunk written as given: its tag and its data.
struct RawChunkDescription {
    std::string tag;
    std::vector<uint8_t> bytes;
};

struct GameDescription {
    HeaderDescription header;
    // Chunks written as given before every other, in order: the first one's
    // data starts at file offset 16, so that bytes laid out for that place
    // (a chunk and the texts its offsets point at, made in another file)
    // keep their meaning.
    std::vector<RawChunkDescription> leadingChunks;
    std::vector<std::string> strings;  // the string table's first entries, in order
    // Objects by index; an empty slot is a hole in the object chunk. No
    // object chunk is written when the list is empty.
    std::vector<std::optional<ObjectDescription>> objects;
    // Names of the code entries in code-index order (the CODE chunk); for a
    // compiled game, the names of its script-table rows. None: no CODE chunk.
    std::vector<std::string> codeEntries;
    // A game without compiled code: the CODE chunk holds these units in
    // bytecode form instead of codeEntries' names.
    std::vector<BytecodeUnit> bytecode;
    // Names of the bytecode's own variables (the VARI chunk), without
    // references: the units already hold their ids, which the load gives in
    // this order (100000 + position). None: no chunk.
    std::vector<std::string> variables;
    // Function names the code refers to (the FUNC chunk), without references.
    std::vector<std::string> functions;
    // The bytecode units' local variable names (the FUNC chunk's code-locals
    // table, format 15 on). A FUNC chunk is written when either list is given.
    std::vector<CodeLocalsDescription> codeLocals;
    // The script table (SCPT) by index; an empty slot is a hole. No chunk when empty.
    std::vector<std::optional<ScriptDescription>> scripts;
    // Code indexes of the global initialisation code, run in order (GLOB). No chunk when empty.
    std::vector<uint32_t> globalInits;
    // Rooms by index; an empty slot is a hole in the room chunk. No chunk when empty.
    std::vector<std::optional<RoomDescription>> rooms;
    // Fonts by index; an empty slot is a hole. Each gets a texture-page entry
    // and a page of its own besides its FONT record.
    std::vector<std::optional<FontDescription>> fonts;
    // No chunk when not given.
    std::optional<OptionsDescription> options;
    // Images packed onto texture pages of this size (TPAG, TXTR, EMBI); font
    // atlases get pages of their own after them.
    std::vector<TextureImageDescription> images;
    int32_t texturePageSize = 1024;
    // Shaders by index; an empty slot is a hole. No chunk when empty.
    std::vector<std::optional<ShaderDescription>> shaders;
    // Effect descriptions in order. No chunk when empty.
    std::vector<EffectDescription> effects;
    // SOND, AUDO and AGRP (the default group, then audioGroups) when not empty.
    std::vector<SoundDescription> sounds;
    // The names of the audio groups 1, 2 and on.
    std::vector<std::string> audioGroups;
    // Sprites by index; an empty slot is a hole. No chunk when empty.
    std::vector<std::optional<SpriteDescription>> sprites;
    std::vector<TexturePageDescription> texturePages;
    std::vector<TextureGroupDescription> textureGroups;
    // Backgrounds and tilesets by index; an empty slot is a hole. No chunk when empty.
    std::vector<std::optional<BackgroundDescription>> backgrounds;
    // Animation curves by index; an empty slot is a record offset of 0. No chunk when empty.
    std::vector<std::optional<AnimCurveDescription>> animCurves;
    // Paths by index; an empty slot is a record offset of 0. No chunk when empty.
    std::vector<std::optional<PathDescription>> paths;
    // Timelines and sequences by index; an empty slot is a record offset of 0. No chunk when empty.
    std::vector<std::optional<TimelineDescription>> timelines;
    std::vector<std::optional<SequenceDescription>> sequences;
    // TAGS and LANG; no chunk when not given.
    std::optional<TagsDescription> tags;
    std::optional<LanguagesDescription> languages;
    // Extension packages; an empty slot is a record offset of 0. No chunk when empty.
    std::vector<std::optional<ExtensionPackageDescription>> extensions;
    // PSEM and PSYS; no chunk when empty.
    std::vector<ParticleEmitterDescription> particleEmitters;
    std::vector<ParticleSystemDescription> particleSystems;
};

// The files of the description's external texture pages: each name as the
// runner looks for it in the game's folder, and the file's bytes.
struct ExternalPageFile {
    std::string name;
    std::vector<uint8_t> bytes;
};
std::vector<ExternalPageFile> ExternalPageFiles(const GameDescription& description);

// The file's bytes. Throws std::invalid_argument for a description that cannot be written.
std::vector<uint8_t> WriteGameData(const GameDescription& description);

// The file "audiogroup<group>.dat" the runner loads a group from: the
// container with one AUDO chunk of the group's sounds, in the order of their
// indexes within the group.
std::vector<uint8_t> WriteAudioGroupFile(const GameDescription& description, uint32_t group);

// Reads a JSON description; false with a message for anything it cannot use.
bool ParseGameDescription(const std::string& json, GameDescription* description, std::string* error);

}  // namespace gamedata

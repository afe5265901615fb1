// Loading the game-data file: the first pass, and the second pass that hands
// every chunk to the reader of the subsystem that owns it.
#include "runner/shell/game_data_load.h"

#include <cstring>
#include <type_traits>

#include "platform/files/file_system.h"
#include "runner/assets/background.h"
#include "runner/assets/sprite.h"
#include "runner/audio/sound_assets.h"
#include "runner/bindings/builtin_registry.h"
#include "runner/bytecode/vm_code_units.h"
#include "runner/core/console.h"
#include "runner/core/error/error.h"
#include "runner/core/memory/memory_manager.h"
#include "runner/core/string/string_helpers.h"
#include "runner/core/variable_names.h"
#include "runner/draw/font/font_sdf.h"
#include "runner/draw/font/font_table.h"
#include "runner/gamedata/game_data.h"
#include "runner/gamedata/game_data_readers.h"
#include "runner/gfx/effects/fx_manager.h"
#include "runner/gfx/shader/shader.h"
#include "runner/gfx/texture/texture_groups.h"
#include "runner/gfx/texture/texture_pages.h"
#include "runner/instance/events/timeline.h"
#include "runner/instance/object/object_def.h"
#include "runner/lookup/asset_tags.h"
#include "runner/particles/particle_assets.h"
#include "runner/paths/path.h"
#include "runner/room/room_table.h"
#include "runner/script/link_record.h"
#include "runner/script/script.h"
#include "runner/script/variable_chunk.h"
#include "runner/sequence/animcurve.h"
#include "runner/sequence/sequence_chunk.h"
#include "runner/shell/game_link.h"
#include "runner/shell/game_options.h"
#include "runner/system/extension_records.h"
#include "runner/system/extension_runtime.h"
#include "runner/system/highscore.h"
#include "runner/system/language_table.h"

namespace {

// A bad options version changes nothing after the defaults; the load goes on.
bool OPTN_LoadChunk(const ChunkView& chunk)
{
    OPTN_Load(chunk);
    return true;
}

// The sound chunks read nothing under -noaudio; the load goes on.
bool SOND_LoadChunk(const ChunkView& chunk) { return Audio_LoadSOND(chunk) || true; }
bool AGRP_LoadChunk(const ChunkView& chunk) { return Audio_LoadAGRP(chunk) || true; }
bool AUDO_LoadChunk(const ChunkView& chunk) { return Audio_LoadAUDO(chunk) || true; }

// The particle shapes look for their replacements among the embedded images at once.
bool EMBI_LoadChunk(const ChunkView& chunk)
{
    if (!EMBI_Load(chunk)) return false;
    Particle_FindShapeImages();
    return true;
}

// The second pass's table. A tag listed with no reader is accepted and skipped
// (its reader arrives with the subsystem that owns it); a tag not listed at all
// fails the load.
struct ChunkEntry {
    uint32_t tag;
    ChunkReader reader;
};

ChunkEntry s_table[] = {
    {ChunkTag("GEN8"), GEN8_Load},
    {ChunkTag("OPTN"), OPTN_LoadChunk},
    {ChunkTag("STRG"), nullptr},
    {ChunkTag("VARI"), nullptr},
    {ChunkTag("EXTN"), nullptr},
    {ChunkTag("DAFL"), nullptr},
    {ChunkTag("STAT"), nullptr},
    {ChunkTag("HELP"), nullptr},
    {ChunkTag("RASP"), nullptr},
    {ChunkTag("PSPS"), nullptr},
    {ChunkTag("SOND"), SOND_LoadChunk},
    {ChunkTag("AGRP"), AGRP_LoadChunk},
    {ChunkTag("AUDO"), AUDO_LoadChunk},
    {ChunkTag("SPRT"), Sprite_Load},
    {ChunkTag("BGND"), Background_Load},
    {ChunkTag("FONT"), Font_Load},
    {ChunkTag("PATH"), Path_Load},
    {ChunkTag("PSYS"), PSYS_Load},
    {ChunkTag("PSEM"), PSEM_Load},
    {ChunkTag("SCPT"), Script_LoadChunk},
    {ChunkTag("GLOB"), GLOB_Load},
    {ChunkTag("QWEN"), QWEN_Load},
    {ChunkTag("FEAT"), FEAT_Load},
    {ChunkTag("CODE"), CODE_Walk},
    {ChunkTag("FUNC"), Code_LinkFunctions},
    {ChunkTag("SHDR"), Shader_Load},
    {ChunkTag("FEDS"), FEDS_Load},
    {ChunkTag("TGIN"), TGIN_Load},
    {ChunkTag("TXTR"), TXTR_Load},
    {ChunkTag("TPAG"), TPAG_Load},
    {ChunkTag("EMBI"), EMBI_LoadChunk},
    {ChunkTag("TMLN"), TMLN_Load},
    {ChunkTag("ACRV"), ACRV_Load},
    {ChunkTag("SEQN"), SEQN_Load},
    {ChunkTag("OBJT"), Object_LoadChunk},
    {ChunkTag("TAGS"), TAGS_Load},
    {ChunkTag("LANG"), Language_LoadChunk},
    {ChunkTag("ROOM"), Room_Load},
    {ChunkTag("NINE"), NINE_Load},
};

ChunkEntry* FindEntry(uint32_t tag)
{
    for (ChunkEntry& entry : s_table)
        if (entry.tag == tag) return &entry;
    return nullptr;
}

// Calls visit(chunk) for every chunk; false (after a report) when a chunk
// header or length runs past the end of the file.
template <typename Visit>
bool WalkChunks(const uint8_t* data, uint32_t size, Visit&& visit)
{
    using Target = std::remove_reference_t<Visit>;
    return GameData_WalkChunks(
        data, size, [](const ChunkView& chunk, void* context) { return (*static_cast<Target*>(context))(chunk); },
        &visit);
}

}  // namespace

bool Code_Load(uint8_t* data, uint32_t size)
{
    GameData_ClearFailure();
    g_GameData.data = data;
    g_GameData.size = size;
    // The container's tag is not looked at; its length word must be there to be read.
    if (size < 8) {
        GameData_Fail("The file is %u bytes long, too short for its header", size);
        return false;
    }
    if (!GameData_SizeWordMatches(data, size)) {
        uint32_t length = 0;
        std::memcpy(&length, data + 4, 4);
        Error_Show("Error attempting to load wad file with unexpected size %d szFORM %d\n", static_cast<int32_t>(size),
                   static_cast<int32_t>(length));
        GameData_Fail("The size word says %u bytes follow the header, but %u do", length, size - 8);
        return false;
    }

    if (size == 8) return true;
    const bool walked = WalkChunks(data, size, [](const ChunkView& chunk) {
        switch (chunk.tag) {
        case ChunkTag("STRG"): g_StartupConsole->Output("ID_STRG\n"); return STRG_Load(chunk);
        // The older header tags read as GEN8 here; the chunk pass knows only GEN8.
        case ChunkTag("GEN7"):
        case ChunkTag("GENL"):
        case ChunkTag("GEN8"):
            if (!GameHeader_ReadFirstPass(chunk)) return false;
            g_StartupConsole->Output("InitQWLFunctions\n");
            BuiltinRegistry_RegisterGroups();
            Highscore_Load();
            return true;
        case ChunkTag("CODE"):
            g_StartupConsole->Output("Code_Load()\n");
            g_GameDataHasCodeChunk = true;
            VM_SetCodeChunk(chunk);
            return true;
        case ChunkTag("VARI"): g_StartupConsole->Output("VARI_Load()\n"); return VARI_Load(chunk);
        // The extension packages are bound to their modules as soon as they are read.
        case ChunkTag("EXTN"):
            Extension_Load(chunk);
            Extension_Prepare();
            return true;
        default: return true;
        }
    });
    return walked;
}

bool GameData_LoadChunks(uint8_t* data, uint32_t size)
{
    g_StartupConsole->Output("initialise everything! %p, %u\n", static_cast<void*>(data), size);
    Font_Init();
    Object_Init();
    TimeLine_Init();
    Options_InitDefaults();
    GameLink_BeforeChunks();
    if (data == nullptr) {
        GameLink_AfterChunks();
        return false;
    }
    TexturePages_ForgetGameData();
    // Background records point into the game data they were read from.
    Background_Clear();
    Path_Init();
    g_GameData.data = data;
    g_GameData.size = size;
    bool result = true;
    bool walked = false;
    if (!GameData_SizeWordMatches(data, size)) {
        GameData_Fail("The size word does not match the file's size of %u bytes", size);
    } else {
        walked = WalkChunks(data, size, [&result](const ChunkView& chunk) {
            const ChunkTagText name(chunk.tag);
            g_StartupConsole->Output("Process Chunk: %s   %u  (%4.2fMB)\n", name.text, chunk.length,
                                     static_cast<double>(static_cast<float>(chunk.length) * (1.0f / 1048576.0f)));
            const ChunkEntry* entry = FindEntry(chunk.tag);
            if (entry == nullptr) {
                g_ErrorConsole->Output("unknown Chunk %s:%d\n", name.text, static_cast<int32_t>(chunk.tag));
                result = false;
                return true;
            }
            return entry->reader == nullptr || entry->reader(chunk);
        });
    }
    // A file whose walk met no header chunk (one that is only its container's
    // header, say) holds no game: nothing registered the built-ins, and no
    // room can start.
    if (walked && !GameData_Failed() && g_GameHeader.headerOffset == 0)
        GameData_Fail("The file has no header chunk (GEN8), so it holds no game");
    // Both the header and the ROOM chunk are read by now, whichever came first.
    if (walked && !GameData_Failed()) {
        Room_LoadOrder();
        TexturePageChunks_CheckComplete();
    }
    Texture_InitFallback();
    Font_InitSDFShaders();
    GameLink_AfterChunks();
    return walked && result && !GameData_Failed();
}

bool LoadGameData()
{
    g_StartupConsole->Output("LoadGameData()\n");
    // A file the first pass refused is not walked again: the tables are set
    // up empty, as for a run without data, and the load fails.
    if (GameData_Failed()) return GameData_LoadChunks(nullptr, 0);
    return GameData_LoadChunks(g_GameData.data, g_GameData.size);
}

namespace {

GameLoadResult Outcome(GameLoadOutcome outcome)
{
    GameLoadResult result;
    result.outcome = outcome;
    return result;
}

GameLoadResult Reported(GameLoadResult result)
{
    if (!result) g_ErrorConsole->Output("Failed to load the game\n");
    return result;
}

}  // namespace

GameLoadResult GameLoad_ReadFile(const char* path)
{
    GameData_ClearFailure();
    GameLoadResult result;
    FileStatus status;
    const bool missing = !File_Status(path, &status);
    uint32_t size = 0;
    uint8_t* data = GameData_ReadWholeFile(path, &size, result.why, sizeof result.why);
    if (data == nullptr) {
        g_OutputConsole->Output("FAILED to load File %s\n", path);
        result.outcome = missing ? GameLoadOutcome::NoFile : GameLoadOutcome::Unreadable;
        return result;
    }
    g_StartupConsole->Output("Loaded File %s(%u)\n", path, size);
    return GameLoad_TakeBlock(data, size);
}

GameLoadResult GameLoad_TakeBlock(uint8_t* data, uint32_t size)
{
    g_GameData.data = data;
    g_GameData.size = size;
    return Outcome(GameLoadOutcome::Loaded);
}

GameLoadResult GameLoad_HeaderPass()
{
    return Outcome(Code_Load(g_GameData.data, g_GameData.size) ? GameLoadOutcome::Loaded : GameLoadOutcome::Refused);
}

GameLoadResult GameLoad_ChunkPass()
{
    return Outcome(LoadGameData() ? GameLoadOutcome::Loaded : GameLoadOutcome::Refused);
}

GameLoadResult Game_Load(const char* path)
{
    GameLoadResult read = GameLoad_ReadFile(path);
    if (!read) {
        GameData_Fail("Unable to load game %s: %s", path, read.why);
        return Reported(read);
    }
    const GameLoadResult header = GameLoad_HeaderPass();
    const GameLoadResult chunks = GameLoad_ChunkPass();
    return Reported(header ? chunks : header);
}

GameLoadResult Game_LoadBlock(uint8_t* data, uint32_t size)
{
    GameData_ClearFailure();
    GameLoad_TakeBlock(data, size);
    const GameLoadResult header = GameLoad_HeaderPass();
    const GameLoadResult chunks = GameLoad_ChunkPass();
    return Reported(header ? chunks : header);
}

void GameData_Release()
{
    // Both keep texts that point into the image.
    AssetTags_Free();
    Language_Free();
    Path_Free();
    TexturePages_ForgetGameData();
    Background_Clear();
    TimeLine_Free();
    GameData_Forget();
}

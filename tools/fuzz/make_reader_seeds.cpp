// Writes seeds for the file readers' targets, each in its own folder under
// the one given, named after its target: audio_group_file, zrc_playback,
// saved_game, zip_extract, secure_map and rollback_state. Each seed is made by the runner's own writers where it has
// one (the recorder, the saved-game writer, the secure map writer, the
// game-data writer's group files, the rollback state writer), the zip
// library for archives. An Ogg file given as the second
// argument goes into the group file's Ogg entries (a WAV image stands in
// without one).
//
//   reader_seeds <folder> [tone.ogg]
#include <zip.h>

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "runner/buffers/buffer.h"
#include "runner/buffers/buffer_table.h"
#include "runner/collections/ds_entry_points.h"
#include "runner/collections/ds_registry.h"
#include "runner/core/console.h"
#include "runner/core/error/error_settings.h"
#include "runner/core/memory/memory_manager.h"
#include "runner/input/input_recorder.h"
#include "runner/input/io_state.h"
#include "runner/input/io_window_handlers.h"
#include "runner/json/json_ds.h"
#include "runner/storage/load_save.h"
#include "runner/system/ds_map_secure.h"
#include "runner/system/os_info.h"
#include "tools/fuzz/save_area_scratch.h"
#include "tools/fuzz/rollback_state_fixture.h"
#include "tools/fuzz/saved_game_fixture.h"
#include "tools/gamedata/game_description.h"

namespace {

namespace fs = std::filesystem;

DummyConsole s_quiet;

void Save(const fs::path& path, const std::vector<uint8_t>& bytes)
{
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::vector<uint8_t> WithPlan(uint8_t plan, const std::vector<uint8_t>& rest)
{
    std::vector<uint8_t> out{plan};
    out.insert(out.end(), rest.begin(), rest.end());
    return out;
}

std::vector<uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

void Put32(std::vector<uint8_t>& out, uint32_t value)
{
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// A mono 16-bit WAV image of a short ramp.
std::vector<uint8_t> Wav(uint32_t rate, uint32_t frames)
{
    std::vector<uint8_t> out(Bytes("RIFF"));
    Put32(out, 36 + 2 * frames);
    for (char c : std::string("WAVEfmt ")) out.push_back(static_cast<uint8_t>(c));
    Put32(out, 16);
    Put32(out, 1 | (1u << 16));  // PCM, one channel
    Put32(out, rate);
    Put32(out, rate * 2);
    Put32(out, 2 | (16u << 16));  // block align, bits
    for (char c : std::string("data")) out.push_back(static_cast<uint8_t>(c));
    Put32(out, 2 * frames);
    for (uint32_t i = 0; i < frames; ++i) {
        const auto sample = static_cast<uint16_t>((i * 97) & 0x3FFF);
        out.push_back(static_cast<uint8_t>(sample));
        out.push_back(static_cast<uint8_t>(sample >> 8));
    }
    return out;
}

// A group file of these entries, as the game-data writer writes one.
std::vector<uint8_t> GroupFile(const std::vector<std::vector<uint8_t>>& entries)
{
    gamedata::GameDescription description;
    for (const std::vector<uint8_t>& entry : entries) {
        gamedata::SoundDescription& sound = description.sounds.emplace_back();
        sound.data = entry;
    }
    return gamedata::WriteAudioGroupFile(description, 0);
}

void AudioGroupSeeds(const fs::path& folder, const std::vector<uint8_t>& ogg)
{
    const std::vector<uint8_t> wav = Wav(8000, 800);
    const std::vector<uint8_t>& packed = ogg.empty() ? wav : ogg;
    Save(folder / "four_entries.dat", GroupFile({wav, packed, packed, packed, wav}));
    Save(folder / "one_entry.dat", GroupFile({Wav(22050, 64)}));
}

// The recording's file and its content before compression.
void ZrcSeeds(const fs::path& folder)
{
    fuzz_support::SaveAreaScratch scratch("corvellan-reader-seeds-zrc");
    const int32_t flagSets[] = {INPUT_RECORD_DEVICE0, INPUT_RECORD_KEYBOARD,
                                INPUT_RECORD_ALL_DEVICES | INPUT_RECORD_KEYBOARD};
    for (const int32_t flags : flagSets) {
        InputRecord_Start(flags);
        for (int frame = 1; frame <= 3; ++frame) {
            if (frame == 2) IO_KeyDownEvent(65, 0, false);
            if (frame == 3) IO_KeyUpEvent(65, 0);
            IO_Update();  // records the frame
        }
        InputRecord_Save("take.zrc");
        int32_t size = 0;
        uint8_t* file = LoadSave_LoadSaveFile("take.zrc", &size);
        if (file == nullptr) continue;
        const std::vector<uint8_t> packed(file, file + size);
        MM_Free(file);
        const std::string name = "flags" + std::to_string(flags);
        Save(folder / (name + "_file.bin"), WithPlan(0, packed));
        Buffer_Standard source;
        source.InitOverMemory(const_cast<uint8_t*>(packed.data()), size, BUFFER_FIXED, 1, false);
        source.RaiseUsedSize(size);
        int32_t plainSize = 0;
        uint8_t* plain = source.Decompress(&plainSize);
        source.InitEmpty();
        if (plain != nullptr) Save(folder / (name + "_content.bin"), WithPlan(1, std::vector<uint8_t>(plain, plain + plainSize)));
        MM_Free(plain);
        InputRecorder_Reset();
    }
}

void SavedGameSeeds(const fs::path& folder)
{
    // Saved in the second room, and back in the first (the second one is
    // not persistent: it is not kept).
    saved_game_fixture::Run(saved_game_fixture::Plan::SaveInSecondRoom);
    if (!saved_game_fixture::s_bytes.empty()) Save(folder / "in_second_room.bin", saved_game_fixture::s_bytes);
    saved_game_fixture::Run(saved_game_fixture::Plan::SaveBackInFirstRoom);
    if (!saved_game_fixture::s_bytes.empty()) Save(folder / "in_first_room.bin", saved_game_fixture::s_bytes);
}

// A state the game of the rollback target saves, loaded with and without
// its instance list.
void RollbackStateSeeds(const fs::path& folder)
{
    rollback_state_fixture::Run({}, false);
    if (rollback_state_fixture::s_first.empty()) return;
    Save(folder / "without_list.bin", WithPlan(0, rollback_state_fixture::s_first));
    Save(folder / "with_list.bin", WithPlan(1, rollback_state_fixture::s_first));
}

// Archives from the zip library: stored and deflated entries, a nested
// file, a folder entry, and names extraction refuses.
void ZipSeeds(const fs::path& folder)
{
    struct Entry {
        std::string name;
        std::string content;
        bool deflate;
    };
    const std::vector<std::vector<Entry>> archives = {
        {{"a.txt", "alpha alpha alpha alpha", true}, {"deep/b.txt", std::string(300, 'b'), true}},
        {{"stored.txt", "kept as it is", false}, {"folder/", "", false}},
        {{"../outside.txt", "refused", true}, {"in/../../up.txt", "refused", false}, {"ok.txt", "fine", true}},
    };
    // The entries' times are fixed, so that the same tree writes the same
    // seeds (the fuzz stage's fixed runs start from them).
    constexpr time_t kEntryTime = 946684800;
    int made = 0;
    for (const std::vector<Entry>& entries : archives) {
        zip_error_t error;
        zip_error_init(&error);
        zip_source_t* output = zip_source_buffer_create(nullptr, 0, 0, &error);
        zip_t* archive = output != nullptr ? zip_open_from_source(output, ZIP_CREATE | ZIP_TRUNCATE, &error) : nullptr;
        zip_error_fini(&error);
        if (archive == nullptr) {
            if (output != nullptr) zip_source_free(output);
            continue;
        }
        zip_source_keep(output);
        for (const Entry& entry : entries) {
            if (entry.name.back() == '/') {
                const zip_int64_t at = zip_dir_add(archive, entry.name.c_str(), ZIP_FL_ENC_UTF_8);
                if (at >= 0) zip_file_set_mtime(archive, static_cast<zip_uint64_t>(at), kEntryTime, 0);
                continue;
            }
            zip_source_t* data = zip_source_buffer(archive, entry.content.data(), entry.content.size(), 0);
            const zip_int64_t at = zip_file_add(archive, entry.name.c_str(), data, ZIP_FL_ENC_UTF_8);
            if (at < 0) {
                zip_source_free(data);
                continue;
            }
            zip_set_file_compression(archive, static_cast<zip_uint64_t>(at), entry.deflate ? ZIP_CM_DEFLATE : ZIP_CM_STORE,
                                     9);
            zip_file_set_mtime(archive, static_cast<zip_uint64_t>(at), kEntryTime, 0);
        }
        if (zip_close(archive) == 0 && zip_source_open(output) == 0) {
            std::vector<uint8_t> bytes;
            uint8_t piece[4096];
            for (zip_int64_t read; (read = zip_source_read(output, piece, sizeof piece)) > 0;)
                bytes.insert(bytes.end(), piece, piece + read);
            zip_source_close(output);
            Save(folder / ("archive" + std::to_string(made++) + ".zip"), bytes);
        } else {
            zip_discard(archive);
        }
        zip_source_free(output);
    }
}

void SecureMapSeeds(const fs::path& folder)
{
    const std::string machine = Machine_GetId();
    const int32_t map = DsMap_CreateFromPairs(3, "name", 0.0, "corvellan", "level", 3.0, nullptr, "ratio", 0.5, nullptr);
    DsMap_FromJsonText(R"({"list": [1, "two", {"three": 3}], "nested": {"flag": true}})", map);
    const std::string saved = DsMap_SecureText(map, machine);
    const std::string body = saved.substr(kDsMapSecureHeaderLength);
    std::string json = DsMap_ToJsonText(map);
    json.push_back('\0');
    Save(folder / "file.bin", WithPlan(0, Bytes(saved)));
    Save(folder / "body.bin", WithPlan(1, Bytes(body)));
    Save(folder / "json.bin", WithPlan(3, Bytes(json)));
    Save(folder / "buffer_body.bin", WithPlan(5, Bytes(body)));
    DS_FreeAll();
}

}  // namespace

int main(int argc, char** argv)
{
    const fs::path folder = argc > 1 ? argv[1] : ".";
    std::vector<uint8_t> ogg;
    if (argc > 2) {
        std::ifstream in(argv[2], std::ios::binary);
        ogg.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    ErrorSettings_SetHeadless(true);
    g_DebugConsole = &s_quiet;
    g_OutputConsole = &s_quiet;
    AudioGroupSeeds(folder / "audio_group_file", ogg);
    ZrcSeeds(folder / "zrc_playback");
    SavedGameSeeds(folder / "saved_game");
    ZipSeeds(folder / "zip_extract");
    SecureMapSeeds(folder / "secure_map");
    RollbackStateSeeds(folder / "rollback_state");
    return 0;
}

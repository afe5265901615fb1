// Writes seeds for the targets whose inputs are texts, streams and small
// files, each in a folder of the target's name under the one given, every
// one made by the project's own writers: the text-file built-ins, the INI
// writer, the JSON writer, the data structures' text forms, the typed
// memory stream, the bytecode assembler, the game-data writer's sounds, the
// packet framing and WebSocket frame writers, the buffer writer and its
// compression, the image encoders, the vector block writer and the
// skeleton fixture. Ogg files given after the folder (the audio tests'
// fixtures) become the Ogg target's seeds with a seek-plan byte in front.
//
//   text_seeds <folder> [file.ogg ...]
#include <sys/socket.h>
#include <unistd.h>

#include <png.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "runner/buffers/buffer.h"
#include "runner/buffers/buffer_table.h"
#include "runner/collections/ds_entry_points.h"
#include "runner/collections/ds_grid.h"
#include "runner/collections/ds_list.h"
#include "runner/collections/ds_map.h"
#include "runner/collections/ds_priority.h"
#include "runner/collections/ds_queue.h"
#include "runner/collections/ds_registry.h"
#include "runner/collections/ds_stack.h"
#include "runner/core/console.h"
#include "runner/core/error/error_settings.h"
#include "runner/core/memory/memory_manager.h"
#include "runner/core/value/value.h"
#include "runner/encoding/memory_stream.h"
#include "runner/json/json_ds.h"
#include "runner/net/ov_server.h"
#include "runner/net/ov_socket.h"
#include "runner/net/websocket_frame.h"
#include "runner/storage/file_builtins.h"
#include "runner/storage/ini_file.h"
#include "runner/storage/load_save.h"
#include "tools/fuzz/save_area_scratch.h"
#include "tools/gamedata/game_description.h"
#include "tools/gamedata/image_fixtures.h"
#include "tools/gamedata/skeleton_fixture.h"
#include "tools/gamedata/vector_block_writer.h"
#include "tools/vmasm/vm_assembler.h"

namespace {

namespace fs = std::filesystem;

// Both global console pointers are set to this one object in main. It lives at file scope, so the
// pointers stay good for the whole run.
DummyConsole s_quiet;

// Creates the target's folder on first use, so the seed functions need no set-up of their own. An
// existing file of the same name is replaced, and an empty vector still gives an empty file.
void Save(const fs::path& path, const std::vector<uint8_t>& bytes)
{
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::vector<uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

// Puts the target's leading bytes in front of a payload. The front is taken by value and grown in
// place, so calls can be nested: NetSeeds joins two bytes to an answer that is itself joined to
// packets.
std::vector<uint8_t> Joined(std::vector<uint8_t> front, const std::vector<uint8_t>& back)
{
    front.insert(front.end(), back.begin(), back.end());
    return front;
}

// The value holds a string that the caller has to give back with RValue_Release once the last use
// is over; the callers below do so by hand.
RValue Text(const char* text)
{
    RValue value;
    RValue_InitString(&value, text);
    return value;
}

// A number holds no string, so the callers do not release these.
RValue Real(double real)
{
    RValue value;
    RValue_InitReal(&value, real);
    return value;
}

// A text file written with the text-file built-ins, read back; the reads
// the target makes come first (read_string, readln, read_real, eof, eoln
// with repeats).
void TextReaderSeeds(const fs::path& folder, const fuzz_support::SaveAreaScratch& scratch)
{
    RValue name = Text("lines.txt"), file, ignored;
    // The open call puts the file's handle in here, and each later call passes it as the first
    // argument.
    RValue_InitUndefined(&file);
    F_FileTextOpenWrite(file, nullptr, nullptr, 1, &name);
    RValue args[2] = {file, Text("alpha beta")};
    F_FileTextWriteString(ignored, nullptr, nullptr, 2, args);
    F_FileTextWriteln(ignored, nullptr, nullptr, 1, &file);
    RValue number[2] = {file, Real(-12.5)};
    F_FileTextWriteReal(ignored, nullptr, nullptr, 2, number);
    F_FileTextWriteln(ignored, nullptr, nullptr, 1, &file);
    RValue last[2] = {file, Text("gamma")};
    F_FileTextWriteString(ignored, nullptr, nullptr, 2, last);
    // The file is closed before it is read back, so that the text written so far is on disk and
    // not still waiting in a buffer.
    F_FileTextClose(ignored, nullptr, nullptr, 1, &file);
    RValue_Release(&name);
    RValue_Release(&args[1]);
    RValue_Release(&last[1]);
    // The built-ins were given a bare name, and the file is looked for in the scratch save area.
    // That is why main makes the scratch object before calling this function.
    std::ifstream in(scratch.SaveArea() / "lines.txt", std::ios::binary);
    const std::vector<uint8_t> text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Sixteen bytes of reads come first, then the text of three lines: a string, a number and a
    // string with no line end after it.
    Save(folder / "mixed.bin", Joined({0, 1, 2, 3, 4, 0x21, 0x42, 1, 0, 2, 3, 4, 0, 1, 2, 3}, text));
}

void IniSeeds(const fs::path& folder)
{
    // Starting from empty text means the output holds just the three keys set here. Two of them
    // share a section, and the title carries its own quotation marks as part of the value.
    IniFile document = IniFile::FromText("");
    document.WriteKey("window", "width", "1280");
    document.WriteKey("window", "title", "\"Corvellan\"");
    document.WriteKey("audio", "volume", "0.75");
    Save(folder / "two_sections.ini", Bytes(document.Write()));
}

void JsonSeeds(const fs::path& folder)
{
    // Each entry is a key, a number and a string. The string is used when there is one, and a null
    // pointer leaves the number: "name" becomes "corvellan" and "level" becomes 3.
    const int32_t map = DsMap_CreateFromPairs(3, "name", 0.0, "corvellan", "level", 3.0, nullptr, "ratio", 0.5, nullptr);
    // Parses into the same map, adding a list and a nested map next to the three plain entries, so
    // the text written afterwards has several levels.
    DsMap_FromJsonText(R"({"list": [1, "two", {"three": 3}], "nested": {"flag": true, "none": null}})", map);
    Save(folder / "nested.json", Bytes(DsMap_ToJsonText(map)));
    // Clears the map together with the structures the parser made for the nested values, whose
    // numbers are not kept here.
    DS_FreeAll();
}

// The text form of each structure kind; the target reads a seed's rest as
// that text itself (and as bytes in hex after its own version word).
void DsTextSeeds(const fs::path& folder)
{
    // Takes over the text that WriteText returns: it is copied into the seed and then released
    // with MM_Free, so the pointer must not be used after the call. The zero byte in front picks
    // the plain text form.
    auto save = [&](const char* name, char* text) {
        Save(folder / name, Joined({0}, Bytes(text)));
        MM_Free(text);
    };
    const RValue one = Real(1), two = Text("two");
    CDS_List list;
    list.Add(&one);
    list.Add(&two);
    save("list.txt", list.WriteText());
    CDS_Stack stack;
    stack.Push(&one);
    stack.Push(&two);
    save("stack.txt", stack.WriteText());
    CDS_Queue queue;
    queue.Enqueue(&two);
    queue.Enqueue(&one);
    save("queue.txt", queue.WriteText());
    CDS_Priority priority;
    priority.Add(&two, &one);
    save("priority.txt", priority.WriteText());
    CDS_Grid grid;
    grid.Resize(2, 2);
    // Only one of the four cells is set; the other three keep what Resize gave them.
    DsGrid_SetCellString(&grid, 1, 1, "two");
    save("grid.txt", grid.WriteText());
    CDS_Map map;
    map.Add(&two, &one);
    save("map.txt", map.WriteText());
    // The value is const, so a copy is released in its place. Both refer to the same string, which
    // makes this the one release for it, and it has to stay after the last use of two.
    RValue released = two;
    RValue_Release(&released);
}

// Typed writes, and the same bytes deflated behind a length word.
void MemoryStreamSeeds(const fs::path& folder)
{
    CStream stream(0);
    stream.WriteInt32(1234);
    stream.WriteDouble(2.5);
    stream.WriteString("stream text");
    stream.WriteInt64(-7);
    // Position is where the last write ended, so this copies just the bytes written and not the
    // rest of the stream's storage.
    const std::vector<uint8_t> written(stream.Data(), stream.Data() + stream.Position());
    Save(folder / "typed.bin", Joined({0x06}, written));
    Buffer_Standard plain;
    // The buffer is set up over this vector's memory instead of a block of its own, so the vector
    // must not be resized or destroyed until InitEmpty has detached the buffer from it.
    std::vector<uint8_t> copy = written;
    plain.InitOverMemory(copy.data(), static_cast<int32_t>(copy.size()), BUFFER_FIXED, 1, false);
    // Marks the bytes already in the memory as used, since they did not get there through the
    // buffer's own writes.
    plain.RaiseUsedSize(static_cast<int32_t>(copy.size()));
    int32_t packedSize = 0;
    uint8_t* packed = plain.Compress(0, static_cast<int32_t>(copy.size()), &packedSize);
    plain.InitEmpty();
    if (packed != nullptr) {
        std::vector<uint8_t> framed(4);
        const auto length = static_cast<uint32_t>(packedSize);
        // The length counts the packed bytes only, not the word itself. It is copied in the
        // machine's own byte order, so 40 is stored as 28 00 00 00 on a little-endian machine.
        std::memcpy(framed.data(), &length, 4);
        framed.insert(framed.end(), packed, packed + packedSize);
        Save(folder / "deflated.bin", Joined({0x00}, framed));
    }
    MM_Free(packed);
}

// Units the assembler writes: a first word of counts, then the bytecode.
void VmUnitSeeds(const fs::path& folder)
{
    const char* units[] = {
        "push.d 1.5\npush.d 2\nadd.d.d\nconv.d.v\nret.v\n",
        "push.i 3\npush.i 4\nmul.i.i\nconv.i.v\nret.v\n",
        "push.d 1\nconv.d.v\nret.v\n",
        "exit.i\n",
    };
    // Counts only the units that assemble, so the file names stay consecutive when one is skipped.
    int made = 0;
    for (const char* text : units) {
        AssembledUnit unit;
        std::string error;
        if (!VM_Assemble(text, &unit, &error)) continue;
        std::vector<uint8_t> bytes = {1, 1, 0, 0};
        // Words are written low byte first whatever the machine: 0x11223344 becomes 44 33 22 11.
        for (const uint32_t word : unit.words)
            for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(word >> (8 * i)));
        Save(folder / ("unit" + std::to_string(made++) + ".bin"), bytes);
    }
}

// A mono 16-bit WAV image of a short ramp.
std::vector<uint8_t> Wav(uint32_t rate, uint32_t frames)
{
    std::vector<uint8_t> out = Bytes("RIFF");
    auto put32 = [&](uint32_t value) {
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
    };
    // The RIFF size leaves out its own first 8 bytes. It counts 4 for WAVE, 24 for the format
    // chunk, 8 for the data chunk's header and 2 for each frame, so 400 frames give 836 in a file
    // of 844 bytes.
    put32(36 + 2 * frames);
    for (char c : std::string("WAVEfmt ")) out.push_back(static_cast<uint8_t>(c));
    put32(16);
    // Two 16-bit fields packed in one word, low half first: format 1 (PCM), then one channel.
    put32(1 | (1u << 16));
    put32(rate);
    // Bytes per second: one channel of two bytes for each frame.
    put32(rate * 2);
    // Again two fields in one word: 2 bytes per frame, then 16 bits per sample.
    put32(2 | (16u << 16));
    for (char c : std::string("data")) out.push_back(static_cast<uint8_t>(c));
    put32(2 * frames);
    for (uint32_t i = 0; i < frames; ++i) {
        // The mask keeps samples from 0 to 16383, so none turns negative when read as signed. The
        // ramp starts over when it passes the top: frame 168 gives 16296 and frame 169 gives 9.
        const auto sample = static_cast<uint16_t>((i * 97) & 0x3FFF);
        out.push_back(static_cast<uint8_t>(sample));
        out.push_back(static_cast<uint8_t>(sample >> 8));
    }
    return out;
}

void SoundChunkSeeds(const fs::path& folder, const std::vector<uint8_t>& ogg)
{
    gamedata::GameDescription game;
    game.sounds = {{"snd_plain.wav", 0, 1.0f, 0, Wav(8000, 400)}, {"snd_loud.wav", 0, 0.5f, 0, Wav(22050, 64)}};
    // Without an Ogg file the game still has its two WAV sounds, so this seed is written either
    // way.
    if (!ogg.empty()) game.sounds.push_back({"snd_packed.ogg", 102, 1.0f, 0, ogg});
    Save(folder / "sounds.win", gamedata::WriteGameData(game));
}

// The companion's messages, as the JSON writer writes maps.
void WallpaperSeeds(const fs::path& folder)
{
    const int32_t config = DsMap_CreateFromPairs(2, "speed", 2.0, nullptr, "theme", 0.0, "dark");
    const int32_t update = DsMap_CreateFromPairs(1, "type", 0.0, "config_update");
    // The config map is turned into text, wrapped as the "value" member and parsed into the update
    // map. This nests one map in the other without handling structure numbers directly.
    DsMap_FromJsonText(("{\"value\": " + DsMap_ToJsonText(config) + "}").c_str(), update);
    Save(folder / "config_update.json", Bytes(DsMap_ToJsonText(update)));
    const int32_t connected = DsMap_CreateFromPairs(1, "type", 0.0, "connected");
    DsMap_FromJsonText("{\"value\": {}}", connected);
    Save(folder / "connected.json", Bytes(DsMap_ToJsonText(connected)));
    // This message has a type and no "value" member, unlike the one above, whose value is an empty
    // object.
    const int32_t reset = DsMap_CreateFromPairs(1, "type", 0.0, "config_reset");
    Save(folder / "config_reset.json", Bytes(DsMap_ToJsonText(reset)));
    const int32_t data = DsMap_CreateFromPairs(1, "type", 0.0, "subscription_data");
    DsMap_FromJsonText(R"({"value": {"cpu": {"usage": 0.25}}})", data);
    Save(folder / "subscription_data.json", Bytes(DsMap_ToJsonText(data)));
    DS_FreeAll();
}

// Packets as the runner's own framing writes them on a socket.
std::vector<uint8_t> Framed(const std::vector<std::string>& payloads)
{
    int ends[2];
    if (socketpair(AF_UNIX, SOCK_STREAM, 0, ends) != 0) return {};
    std::vector<uint8_t> out;
    {
        ovSocket writer(ends[0], SOCKET_KIND_UDP, false);
        for (const std::string& payload : payloads) {
            writer.SendPacket(reinterpret_cast<const uint8_t*>(payload.data()), static_cast<int32_t>(payload.size()));
            uint8_t piece[4096];
            // Drained after each send so that packets do not pile up in the socket. The call does
            // not wait, since a send that wrote nothing would otherwise block here for good. One
            // read takes at most 4096 bytes, so a framed payload has to stay below that; the
            // longest one used is 80 bytes before framing.
            const ssize_t read = recv(ends[1], piece, sizeof piece, MSG_DONTWAIT);
            if (read > 0) out.insert(out.end(), piece, piece + read);
        }
        // Takes the descriptor away from the writer before it goes out of scope, because both ends
        // are closed by hand just below and must not be closed twice.
        writer.m_handle = -1;
    }
    close(ends[0]);
    close(ends[1]);
    return out;
}

void NetSeeds(const fs::path& folder)
{
    std::vector<uint8_t> answer;
    // Four words, low byte first, make a 16-byte answer that ends in a zero word.
    for (const uint32_t word : {kHandshakeAnswerWord1, kHandshakeAnswerWord2, kHandshakeAnswerSize, 0u})
        for (int i = 0; i < 4; ++i) answer.push_back(static_cast<uint8_t>(word >> (8 * i)));
    // An ordinary payload, an empty one and a longer one, to give the packet reader different
    // lengths in a row.
    const std::vector<uint8_t> packets = Framed({"hello", "", std::string(80, 'w')});
    Save(folder / "server.bin", Joined({0, 2}, Joined(answer, packets)));
    Save(folder / "datagrams.bin", Joined({1, 5}, Framed({"datagram one"})));
    Save(folder / "reliable.bin", Joined({3, 5}, Framed({"reliable"})));
    // The upgrade request ends with an empty line, and the frames follow it directly in the same
    // stream.
    std::vector<uint8_t> socket = Bytes(
        "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
        "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n");
    // WebSocket frames from a client have to be masked. The mask is fixed so that the seed comes
    // out the same on each run.
    const uint8_t mask[4] = {1, 2, 3, 4};
    // Two binary frames (opcode 2) carry the handshake answer and then a framed packet, in the
    // order a client would send them; a text frame (opcode 1) closes the stream.
    WebSocket_AppendFrame(&socket, 2, answer.data(), static_cast<int64_t>(answer.size()), mask);
    const std::vector<uint8_t> hi = Framed({"hi"});
    WebSocket_AppendFrame(&socket, 2, hi.data(), static_cast<int64_t>(hi.size()), mask);
    WebSocket_AppendFrame(&socket, 1, reinterpret_cast<const uint8_t*>("text"), 4, mask);
    Save(folder / "websocket.bin", Joined({2, 0x40}, socket));
}

// A buffer of typed values as the buffer writer lays them out, and its
// compressed form.
void BufferFileSeeds(const fs::path& folder)
{
    const int32_t index = Buffer_Create(64, BUFFER_GROW, 1);
    IBuffer* buffer = Buffer_Get(index);
    const RValue values[] = {Real(7), Real(-3), Real(65536), Real(1.25), Text("saved"), Real(2.5)};
    const int32_t types[] = {BUFFER_U8, BUFFER_S16, BUFFER_U32, BUFFER_F32, BUFFER_STRING, BUFFER_F64};
    // The two arrays run in parallel, so a value added to one needs its type at the same place in
    // the other.
    for (size_t i = 0; i < std::size(values); ++i) buffer->Write(types[i], &values[i]);
    const std::vector<uint8_t> plain(buffer->Data(), buffer->Data() + buffer->Position());
    Save(folder / "typed.bin", Joined({0x00}, plain));
    int32_t packedSize = 0;
    uint8_t* packed = buffer->Compress(0, buffer->Position(), &packedSize);
    if (packed != nullptr) Save(folder / "compressed.bin", Joined({0x02}, std::vector<uint8_t>(packed, packed + packedSize)));
    MM_Free(packed);
    // The buffer is freed only after its plain and packed bytes have been copied out; the pointer
    // from Buffer_Get must not be used past this point.
    Buffer_Free(index);
    // The array is const, so its one string is released through a copy. The index 4 has to follow
    // that string if the list is reordered.
    RValue text = values[4];
    RValue_Release(&text);
}

void CsvSeeds(const fs::path& folder)
{
    // Covers both line ends, doubled quotes inside a quoted field, a row of three empty fields, a
    // line break inside quotes and a last row with fewer fields than the first.
    Save(folder / "quoted.csv", Bytes("name,level,note\r\ncorvellan,3,\"a \"\"quoted\"\" field\"\n,,\n\"two\nlines\",x\n"));
}

// Each kind sprite_add takes, with the target's two bytes in front.
void SpriteAddSeeds(const fs::path& folder)
{
    std::vector<uint8_t> rgba(16 * 16 * 4);
    for (size_t i = 0; i < rgba.size(); ++i) rgba[i] = static_cast<uint8_t>((i * 37) ^ (i / 7));
    Save(folder / "strip.png.bin", Joined({0, 0x05}, EncodePng(PNG_FORMAT_RGBA, 16, 16, rgba.data())));
    std::vector<uint8_t> rgb(8 * 8 * 3, 0x80);
    Save(folder / "photo.jpg.bin", Joined({0, 0x00}, EncodeJpeg(8, 8, 3, rgb.data())));
    const GifColorType colours[4] = {{0, 0, 0}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
    GifFrame frame{0, 0, 8, 8, {}, 2};
    // The frame covers the whole 8x8 picture, so it needs 64 indices, each within the four
    // colours.
    for (int i = 0; i < 64; ++i) frame.indices.push_back(static_cast<uint8_t>(i % 4));
    Save(folder / "ext.gif.bin", Joined({3, 0x01}, EncodeGif(8, 8, frame, colours, false)));
    gamedata::VectorMeshDescription mesh;
    // Refers to the subshape's first fill, the one set up below as fills[0].
    mesh.fillStyle = 0;
    // Corner points as x and y pairs. The two triangles share the diagonal from corner 0 to corner
    // 2 and together cover the square.
    mesh.fillVertices = {0, 0, 200, 0, 200, 200, 0, 200};
    mesh.fillTriangles = {0, 1, 2, 0, 2, 3};
    gamedata::VectorSubshapeDescription sub;
    sub.fills = {{}};
    sub.fills[0].colour = 0xFF00FF00u;
    sub.meshes = {mesh};
    gamedata::VectorItemDescription item;
    item.subshapes = {sub};
    gamedata::VectorArtDescription art;
    art.items = {item};
    art.bounds[1] = art.bounds[3] = 10;
    gamedata::VectorObjectDescription placed;
    art.frames = {{{placed}}};
    const std::vector<uint8_t> vector = gamedata::WriteVectorBlock(art);
    Save(folder / "square.ovs.bin", Joined({1, 0x00}, vector));
    // The same block as the seed above; only the first leading byte differs, 5 against 1.
    Save(folder / "square_ext.ovs.bin", Joined({5, 0x00}, vector));
    const std::string json = skeleton_fixture::kJson, atlas = skeleton_fixture::kAtlas;
    // The target's two bytes, then four zero bytes that hold the place of the JSON length. The
    // length is copied in at offset 2 and marks where the JSON ends and the atlas begins.
    std::vector<uint8_t> skeleton = {2, 0, 0, 0, 0, 0};
    const auto jsonLength = static_cast<uint32_t>(json.size());
    std::memcpy(skeleton.data() + 2, &jsonLength, 4);
    skeleton.insert(skeleton.end(), json.begin(), json.end());
    skeleton.insert(skeleton.end(), atlas.begin(), atlas.end());
    Save(folder / "hero.json.bin", skeleton);
    // Only the first byte changes, so the second seed has the same skeleton and atlas as the
    // first.
    skeleton[0] = 6;
    Save(folder / "hero_ext.json.bin", skeleton);
}

void OggSeeds(const fs::path& folder, int argc, char** argv)
{
    for (int i = 2; i < argc; ++i) {
        std::ifstream in(argv[i], std::ios::binary);
        const std::vector<uint8_t> ogg((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // Files that are empty or cannot be read give no seed. Only the file's own name is kept,
        // so two arguments with the same name in different folders end up as one seed, the later
        // one.
        if (!ogg.empty()) Save(folder / (fs::path(argv[i]).filename().string() + ".bin"), Joined({0x05}, ogg));
    }
}

}  // namespace

int main(int argc, char** argv)
{
    const fs::path folder = argc > 1 ? argv[1] : ".";
    // The error mode and the consoles are set before any seed function calls into the runner.
    ErrorSettings_SetHeadless(true);
    g_DebugConsole = &s_quiet;
    g_OutputConsole = &s_quiet;
    fuzz_support::SaveAreaScratch scratch("corvellan-text-seeds");
    std::vector<uint8_t> ogg;
    // Only the first Ogg file goes into the sound chunks; OggSeeds opens the arguments again and
    // uses all of them.
    if (argc > 2) {
        std::ifstream in(argv[2], std::ios::binary);
        ogg.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    TextReaderSeeds(folder / "text_reader", scratch);
    IniSeeds(folder / "ini_reader");
    JsonSeeds(folder / "json_parse");
    DsTextSeeds(folder / "ds_text");
    MemoryStreamSeeds(folder / "memory_stream");
    VmUnitSeeds(folder / "vm_unit");
    SoundChunkSeeds(folder / "sound_chunks", ogg);
    WallpaperSeeds(folder / "wallpaper_messages");
    NetSeeds(folder / "net_framing");
    BufferFileSeeds(folder / "buffer_file");
    CsvSeeds(folder / "load_csv");
    SpriteAddSeeds(folder / "sprite_add");
    OggSeeds(folder / "ogg_data", argc, argv);
    // Runs while the scratch save area still exists, since that object is destroyed when main
    // returns.
    LoadSave_CloseTextFiles();
    return 0;
}

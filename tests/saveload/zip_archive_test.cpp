// Zip archives: saves built from files, extraction at once and in the
// background, and the entries extraction refuses.
#include <gtest/gtest.h>
#include <zip.h>
#include <zlib.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "runner/buffers/buffer_table.h"
#include "runner/core/job_manager.h"
#include "runner/saveload/zip_archive.h"
#include "tests/saveload/saveload_support.h"

namespace {

namespace fs = std::filesystem;

// Builds, saves and extracts zip archives through the script built-ins, with a worker thread
// behind the main one. A save loads the added files, packs them into an archive buffer and writes
// that out; a background extraction loads an archive and writes its entries. Both end in an event
// with status 0 or -1, while the immediate extraction returns a count of entries. Saved archives
// are read back by other tools, record by record and through both extractions. Archives made by
// the zip library or byte by byte then show which entries are refused.
class ZipArchives : public test_support::SaveLoadTest {
protected:
    // Puts a job manager owned by the fixture in place of the global one and keeps the old
    // pointer, which TearDown needs to restore it.
    void SetUp() override
    {
        SaveLoadTest::SetUp();
        m_savedJobs = g_pJobManager;
        // One worker thread: the build and the extraction run off the main thread.
        m_jobs = std::make_unique<JobManager>(1);
        m_jobs->StartWorkers();
        g_pJobManager = m_jobs.get();
    }
    void TearDown() override
    {
        m_jobs.reset();  // joins the worker before anything it used goes
        g_pJobManager = m_savedJobs;
        // The limit outlives the fixture, so it goes back to 0 here; otherwise the 1 MiB set by
        // one test would reach the tests after it.
        Zip_SetEntryLimit(0);
        SaveLoadTest::TearDown();
    }

    qwl::Value NewZip() { return Call("zip_create", {}); }
    double Add(const qwl::Value& zip, const std::string& name, const std::string& source)
    {
        return Num("zip_add_file", {zip, S(name), S(source)});
    }

    // An archive written by the zip library itself: files (name, content),
    // then folder entries.
    static void MakeArchive(const std::string& path, const std::vector<std::pair<std::string, std::string>>& files,
                            const std::vector<std::string>& folders = {})
    {
        fs::create_directories(fs::path(path).parent_path());
        int error = 0;
        zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
        ASSERT_NE(archive, nullptr);
        for (const auto& [name, content] : files) {
            // The library does not copy these bytes: they must live until zip_close has read them,
            // which holds because the caller owns the list. The last argument, 0, tells it not to
            // free them.
            zip_source_t* source = zip_source_buffer(archive, content.data(), content.size(), 0);
            // The name goes in as given, parent steps included, which is how the refusal tests get
            // their entries. Once added, the source belongs to the archive.
            ASSERT_GE(zip_file_add(archive, name.c_str(), source, ZIP_FL_ENC_RAW), 0) << name;
        }
        for (const std::string& folder : folders) ASSERT_GE(zip_dir_add(archive, folder.c_str(), 0), 0);
        // The file is written here and not by the adds, so a path that cannot be written shows up
        // at this check.
        ASSERT_EQ(zip_close(archive), 0);
    }
    // For the shell commands below; the path must not hold a single quote of its own.
    static std::string Quote(const std::string& path) { return "'" + path + "'"; }
    // The cast is unchecked, so the value must be one that zip_create gave.
    static OVZipFile* ZipOf(qwl::Value zip) { return static_cast<OVZipFile*>(zip->obj); }

    std::unique_ptr<JobManager> m_jobs;
    JobManager* m_savedJobs = nullptr;
};

TEST_F(ZipArchives, ASaveReadsBackInOtherToolsAndInBothExtractions)
{
    PutSave("src/b.txt", "bee bee bee bee");
    PutSave("src/c.txt", std::string(5000, 'c'));
    const qwl::Value zip = NewZip();
    EXPECT_EQ(Add(zip, "b.txt", "src/b.txt"), 0);
    EXPECT_EQ(Add(zip, "deep/c.txt", "src/c.txt"), 0);
    const double id = Num("zip_save", {zip, S("out/made.zip")});
    ASSERT_GE(id, 0);
    StepUntil(1);
    ASSERT_EQ(log.Seen().size(), 1u);
    // Zip events carry two keys and use 0 for success, whereas the buffer events carry an error
    // key too and use 1.
    EXPECT_EQ(log.Seen()[0].pairs, (std::map<std::string, std::string>{
                                       {"id", std::to_string(static_cast<int>(id))}, {"status", "0"}}));
    const std::string archive = Root() + "out/made.zip";
    ASSERT_TRUE(fs::exists(archive));
    // The tool unpacks each entry and compares its checksum; exit code 0 means that they all
    // matched.
    EXPECT_EQ(std::system(("unzip -tq " + Quote(archive) + " > /dev/null").c_str()), 0);
    const std::string listing = Base() + "/listing.txt";
    ASSERT_EQ(std::system(("unzip -Z1 " + Quote(archive) + " > " + Quote(listing)).c_str()), 0);
    EXPECT_EQ(test_support::ReadFile(listing), "b.txt\ndeep/c.txt\n");

    // The result is the number of entries in the archive.
    EXPECT_EQ(Num("zip_unzip", {S("out/made.zip"), S("now")}), 2);
    EXPECT_EQ(SaveText("now/b.txt"), "bee bee bee bee");
    EXPECT_EQ(SaveText("now/deep/c.txt"), std::string(5000, 'c'));
    const double later = Num("zip_unzip_async", {S("out/made.zip"), S("later")});
    // StepUntil counts from the start of the test, so 2 stands for the save's event plus this one.
    StepUntil(2);
    ASSERT_EQ(log.Seen().size(), 2u);
    EXPECT_EQ(log.Seen()[1]["id"], std::to_string(static_cast<int>(later)));
    EXPECT_EQ(log.Seen()[1]["status"], "0");
    EXPECT_EQ(SaveText("later/deep/c.txt"), std::string(5000, 'c'));
}

// Little-endian fields of an archive's bytes.
struct Fields {
    // Held by reference, so the string must outlive this object.
    const std::string& bytes;
    // The shift binds tighter than the or. The bytes 14 00 in hex give 20.
    uint32_t U16(size_t at) const { return Byte(at) | Byte(at + 1) << 8; }
    uint32_t U32(size_t at) const { return U16(at) | U16(at + 2) << 16; }
    // Beyond the end it gives a number too large for a byte, so an archive cut short fails a
    // comparison instead of being read out of bounds. The cast keeps bytes from 0x80 up from
    // turning negative where char is signed.
    uint32_t Byte(size_t at) const { return at < bytes.size() ? static_cast<uint8_t>(bytes[at]) : 0xFFFF; }
};

// Unpacks in one call into a string of the expected size. A stream that is damaged or does not fit
// gives the marker text, and one that ends early leaves zeros at the tail, so either way the
// comparison with the content fails.
std::string Inflated(const std::string& raw, size_t size)
{
    std::string out(size, '\0');
    z_stream stream{};
    // Negative window bits make zlib expect bare deflate data without its own header and checksum,
    // which is how zip entries store it; 15 is the largest window.
    inflateInit2(&stream, -15);
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(raw.data()));
    stream.avail_in = static_cast<uInt>(raw.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    // Z_FINISH asks for everything at once, so only Z_STREAM_END counts as complete.
    const int status = inflate(&stream, Z_FINISH);
    inflateEnd(&stream);
    return status == Z_STREAM_END ? out : "<not a raw deflate stream>";
}

TEST_F(ZipArchives, TheRecordsOfASavedArchiveHoldTheirFields)
{
    const std::string contents[] = {"bee bee bee bee", std::string(5000, 'c')};
    const std::string names[] = {"b.txt", "deep/c.txt"};
    PutSave("src/b.txt", contents[0]);
    PutSave("src/c.txt", contents[1]);
    const qwl::Value zip = NewZip();
    Add(zip, names[0], "src/b.txt");
    Add(zip, names[1], "src/c.txt");
    ASSERT_GE(Num("zip_save", {zip, S("fields.zip")}), 0);
    StepUntil(1);
    ASSERT_EQ(log.Seen().size(), 1u);
    const std::string bytes = SaveText("fields.zip");
    const Fields f{bytes};

    // Today's date as the records write it: the entries were made now.
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // Years since 1980 sit from bit 9 up, the month in bits 5 to 8, the day in bits 0 to 4. Year
    // offset 44, month 3 and day 15 give 22528 + 96 + 15 = 22639.
    const uint32_t today = (local.tm_year + 1900 - 1980) * 512 + (local.tm_mon + 1) * 32 + local.tm_mday;

    // A cursor that walks the archive from front to back. A record must start where the one before
    // it ended, so a stray byte makes the next signature check fail.
    size_t at = 0;
    std::vector<size_t> offsets;
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(names[i]);
        // Kept for the directory, whose records must point back to these local headers.
        offsets.push_back(at);
        ASSERT_EQ(bytes.compare(at, 4, "PK\x03\x04"), 0);
        EXPECT_EQ(f.U16(at + 4), 20u) << "version needed";
        // With no flag set, the checksum and sizes stand in this header and not in a descriptor
        // after the data; the walk relies on that when it steps over the packed bytes.
        EXPECT_EQ(f.U16(at + 6), 0u) << "flags";
        EXPECT_EQ(f.U16(at + 8), 8u) << "deflated";
        // The subtraction is unsigned, so a date later than today wraps to a huge number and
        // fails.
        EXPECT_LE(today - f.U16(at + 12), 1u) << "date, today (or yesterday at midnight)";
        // The checksum covers the content before packing.
        EXPECT_EQ(f.U32(at + 14), crc32(0, reinterpret_cast<const Bytef*>(contents[i].data()), contents[i].size()));
        const uint32_t packed = f.U32(at + 18);
        EXPECT_EQ(f.U32(at + 22), contents[i].size());
        EXPECT_EQ(f.U16(at + 26), names[i].size());
        EXPECT_EQ(f.U16(at + 28), 0u) << "no extra field";
        EXPECT_EQ(bytes.substr(at + 30, names[i].size()), names[i]);
        // The fixed part is 30 bytes and there is no extra field, so the data of b.txt starts at
        // 30 + 5 = 35.
        at += 30 + names[i].size();
        EXPECT_EQ(Inflated(bytes.substr(at, packed), contents[i].size()), contents[i]);
        at += packed;
    }
    const size_t directory = at;
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(names[i]);
        const size_t local_at = offsets[static_cast<size_t>(i)];
        ASSERT_EQ(bytes.compare(at, 4, "PK\x01\x02"), 0);
        // The local header has no such field, so what the two records share sits 2 bytes further
        // on here: offset 6 matches offset 4 there, for 24 bytes.
        EXPECT_EQ(f.U16(at + 4), 0u) << "version made by";
        // Version needed up to the name length: as in the local header.
        EXPECT_EQ(bytes.substr(at + 6, 24), bytes.substr(local_at + 4, 24));
        EXPECT_EQ(f.U16(at + 30), 0u) << "extra";
        EXPECT_EQ(f.U16(at + 32), 0u) << "comment";
        EXPECT_EQ(f.U16(at + 34), 0u) << "disk";
        EXPECT_EQ(f.U16(at + 36), 0u) << "internal attributes";
        EXPECT_EQ(f.U32(at + 38), 0u) << "external attributes";
        // Counted from the start of the archive, so it is 0 for the first entry.
        EXPECT_EQ(f.U32(at + 42), local_at);
        EXPECT_EQ(bytes.substr(at + 46, names[i].size()), names[i]) << "in the order added";
        at += 46 + names[i].size();
    }
    ASSERT_EQ(bytes.compare(at, 4, "PK\x05\x06"), 0);
    // One 4-byte read covers two 2-byte disk numbers.
    EXPECT_EQ(f.U32(at + 4), 0u) << "disks";
    EXPECT_EQ(f.U16(at + 8), 2u);
    EXPECT_EQ(f.U16(at + 10), 2u);
    // The cursor stands just after the last directory record, so the difference is the directory's
    // size in bytes.
    EXPECT_EQ(f.U32(at + 12), at - directory);
    EXPECT_EQ(f.U32(at + 16), directory);
    EXPECT_EQ(f.U16(at + 20), 0u) << "comment";
    // The end record is 22 bytes without a comment, and nothing may follow it.
    EXPECT_EQ(bytes.size(), at + 22);
}

// The buffers a save works on are the runner's; should one go while the
// save runs, the save ends with status -1 and says why.
TEST_F(ZipArchives, ASaveWhoseArchiveBufferWentEndsInFailure)
{
    PutSave("a.txt", "alpha");
    const qwl::Value early = NewZip();
    Add(early, "a.txt", "a.txt");
    ASSERT_GE(Num("zip_save", {early, S("early.zip")}), 0);
    // Freed before this test takes its first step, the earlier of the two moments covered here.
    Buffer_Free(ZipOf(early)->archiveBuffer);
    StepUntil(1);
    ASSERT_EQ(log.Seen().size(), 1u);
    EXPECT_EQ(log.Seen()[0]["status"], "-1");
    EXPECT_NE(m_debug.text.find("Couldn't save buffers for zip: early.zip\n"), std::string::npos) << m_debug.text;
    EXPECT_FALSE(InSave("early.zip"));

    // Gone after the archive was built, before its write was done.
    const qwl::Value late = NewZip();
    Add(late, "a.txt", "a.txt");
    ASSERT_GE(Num("zip_save", {late, S("late.zip")}), 0);
    const int32_t archive = ZipOf(late)->archiveBuffer;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // The used size leaves 0 once the archive has been packed into the buffer. The steps are taken
    // by hand because StepUntil would run on to the event, when the write is already over.
    while (Buffer_Get(archive)->UsedSize() == 0 && std::chrono::steady_clock::now() < end) {
        AsyncEvent_ProcessRequests();
        m_jobs->RunMainThreadJobs(1'000'000);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    Buffer_Free(archive);
    StepUntil(2);
    ASSERT_EQ(log.Seen().size(), 2u);
    // The message says that the file was written, yet losing the buffer still makes the save a
    // failure.
    EXPECT_EQ(log.Seen()[1]["status"], "-1");
    EXPECT_NE(m_debug.text.find("File late.zip written, but buffer " + std::to_string(archive) + " no longer exists"),
              std::string::npos)
        << m_debug.text;
}

TEST_F(ZipArchives, SavesWithoutEntriesOrWithAMissingFileEndAsTold)
{
    const qwl::Value empty = NewZip();
    // With nothing to pack the call gives -1 at once and makes no request, so the log stays empty.
    EXPECT_EQ(Num("zip_save", {empty, S("empty.zip")}), -1);
    AsyncEvent_ProcessRequests();
    EXPECT_TRUE(log.Seen().empty());

    PutSave("here.txt", "here");
    const qwl::Value zip = NewZip();
    Add(zip, "here.txt", "here.txt");
    Add(zip, "gone.txt", "gone.txt");
    const double id = Num("zip_save", {zip, S("half.zip")});
    ASSERT_GE(id, 0);
    StepUntil(1);
    // Two loads end here, one well and one badly. The additional passes would bring out a second
    // event for the same save.
    for (int i = 0; i < 3; ++i) AsyncEvent_ProcessRequests();
    ASSERT_EQ(log.Seen().size(), 1u);
    EXPECT_EQ(log.Seen()[0]["id"], std::to_string(static_cast<int>(id)));
    EXPECT_EQ(log.Seen()[0]["status"], "-1");
    // One file that cannot be loaded stops the whole archive; the entry that did load is not saved
    // alone.
    EXPECT_FALSE(InSave("half.zip"));
    EXPECT_NE(m_debug.text.find("Couldn't load file: gone.txt to add to zip: half.zip"), std::string::npos);
    // The empty zip was left ready for another save.
    Add(empty, "here.txt", "here.txt");
    EXPECT_GE(Num("zip_save", {empty, S("empty.zip")}), 0);
    StepUntil(2);
    EXPECT_EQ(log.Seen().back()["status"], "0");
}

TEST_F(ZipArchives, ASecondSaveWaitsForTheFirstToEnd)
{
    PutSave("a.txt", "alpha");
    const qwl::Value zip = NewZip();
    Add(zip, "a.txt", "a.txt");
    ASSERT_GE(Num("zip_save", {zip, S("one.zip")}), 0);
    // No step lies between the two calls, so the first save cannot have ended yet.
    EXPECT_EQ(ErrorOf("zip_save", {zip, S("two.zip")}),
              "zip_save() - can't trigger save as a save of the specified zip file is currently in progress");
    EXPECT_EQ(ErrorOf("zip_add_file", {zip, S("b"), S("a.txt")}),
              "zip_add_file() - can't add new file as specified zip file is currently being saved");
    StepUntil(1);
    ASSERT_EQ(log.Seen().size(), 1u);
    EXPECT_EQ(log.Seen()[0]["status"], "0");
    // The entries outlast a save: nothing is added in between, and this one ends well too.
    const double second = Num("zip_save", {zip, S("two.zip")});
    ASSERT_GE(second, 0);
    StepUntil(2);
    ASSERT_EQ(log.Seen().size(), 2u);
    EXPECT_EQ(log.Seen()[1]["id"], std::to_string(static_cast<int>(second)));
    EXPECT_EQ(log.Seen()[1]["status"], "0");
    EXPECT_TRUE(InSave("two.zip"));
}

// The event that ends a save or an extraction is posted, so it takes a
// request id of its own after the loads and writes before it.
TEST_F(ZipArchives, EndingEventsTakeRequestIdsOfTheirOwn)
{
    PutSave("a.txt", "alpha");
    const qwl::Value zip = NewZip();
    Add(zip, "a.txt", "a.txt");
    const double save = Num("zip_save", {zip, S("one.zip")});
    ASSERT_GE(save, 0);
    StepUntil(1);
    ASSERT_EQ(log.Seen().back()["status"], "0");
    // The file's load, the archive's write, the event.
    const double unzip = Num("zip_unzip_async", {S("one.zip"), S("out")});
    // If the save gave 7, its load, write and event take 7, 8 and 9, and the next request gets 10.
    EXPECT_EQ(unzip, save + 3);
    StepUntil(2);
    ASSERT_EQ(log.Seen().back()["status"], "0");
    // The archive's load, its one file's write, the event.
    const double missing = Num("zip_unzip_async", {S("nowhere.zip"), S("f")});
    EXPECT_EQ(missing, unzip + 3);
    StepUntil(3);
    EXPECT_EQ(log.Seen().back()["status"], "-1");
    // Joins a.txt, still in the zip from the first save, so the next save loads two files.
    Add(zip, "gone.txt", "gone.txt");
    const double failed = Num("zip_save", {zip, S("two.zip")});
    // Without an archive there is nothing to write, so the extraction used up two ids, its load
    // and its event.
    EXPECT_EQ(failed, missing + 2);
    StepUntil(4);
    EXPECT_EQ(log.Seen().back()["status"], "-1");
    // Two loads, the event.
    EXPECT_EQ(Num("zip_unzip_async", {S("nowhere.zip"), S("f")}), failed + 3);
    StepUntil(5);  // the job ends with its event, not with the test
}

TEST_F(ZipArchives, ArgumentsAreChecked)
{
    qwl::Value zip = Call("zip_create", {12.0});
    EXPECT_NE(m_debug.text.find("compression level must be between 0 and 9 but specified value was 12"),
              std::string::npos);
    ASSERT_EQ(RValue_Kind(zip.get()), VALUE_OBJECT);
    EXPECT_EQ(zip->obj->m_objectKind, OBJECT_KIND_ZIP_ARCHIVE);
    // A level out of range is reported and becomes 0; the object is made all the same and serves
    // the checks below.
    EXPECT_EQ(static_cast<OVZipFile*>(zip->obj)->compressionLevel, 0);
    EXPECT_EQ(ErrorOf("zip_add_file", {1.0, S("a"), S("b")}), "zip_add_file() - first argument should be zip file object");
    EXPECT_EQ(ErrorOf("zip_add_file", {zip, 1.0, S("b")}),
              "zip_add_file() - second argument should be path to destination location in zip file");
    EXPECT_EQ(ErrorOf("zip_save", {zip, 3.0}), "zip_save() - second argument should be output path");
    // Left open on purpose: both calls below must meet an open group.
    Call("buffer_async_group_begin", {S("g")});
    EXPECT_EQ(ErrorOf("zip_save", {zip, S("x.zip")}),
              "zip_save() not supported within buffer_async_group_begin()/buffer_async_group_end() block");
    EXPECT_EQ(ErrorOf("zip_unzip_async", {S("x.zip"), S("d")}),
              "zip_unzip_async() not supported within buffer_async_group_begin()/buffer_async_group_end() block");
}

TEST_F(ZipArchives, TheInsideTestWorksOnWholeParts)
{
    // The test goes by path parts and ignores letter case. A part named ..a is an ordinary name,
    // while a parent step is refused even where the path would end up inside again, as in a/../b.
    // /s/dx merely starts with the same letters, and the folder itself counts as inside only with
    // its closing slash.
    const struct {
        const char* full;
        bool inside;
    } cases[] = {
        {"/s/d/a.txt", true},    {"/S/D/a.txt", true},   {"/s/d/..a/b", true},  {"/s/d/a/../b", false},
        {"/s/d/../x", false},    {"/s/d/a/..", false},   {"/s/d\\..\\x", false}, {"/s/dx/a", false},
        {"/s/d", false},         {"/s/d/", true},        {"/other/a", false},
    };
    for (const auto& c : cases) EXPECT_EQ(ZipPath_IsInside("/s/d", c.full), c.inside) << c.full;
}

TEST_F(ZipArchives, SuspiciousEntriesAreSkippedByBothExtractionsAndStillCounted)
{
    MakeArchive(Root() + "evil.zip", {{"../x", "escaped"}, {"ok/../../y", "escaped"}, {"a/..", "dots"},
                                      {"good.txt", "good"}});
    // The count is of entries in the archive, not of files written, so the skipped ones are in the
    // 4.
    EXPECT_EQ(Num("zip_unzip", {S("evil.zip"), S("dest")}), 4);
    EXPECT_EQ(SaveText("dest/good.txt"), "good");
    EXPECT_FALSE(InSave("x"));
    EXPECT_FALSE(InSave("y"));
    EXPECT_NE(m_debug.text.find("UNZIP: Suspicious zip entry file will be ignored: " + Root() + "dest/../x"),
              std::string::npos);
    // Cleared so that the message looked for next can come from the background extraction alone.
    m_debug.text.clear();
    Num("zip_unzip_async", {S("evil.zip"), S("dest2")});
    StepUntil(1);
    ASSERT_EQ(log.Seen().size(), 1u);
    // A suspicious entry is skipped without making the extraction a failure, unlike an entry above
    // the size limit, which gives -1.
    EXPECT_EQ(log.Seen()[0]["status"], "0");
    EXPECT_EQ(SaveText("dest2/good.txt"), "good");
    EXPECT_NE(m_debug.text.find("UNZIP: Suspicious zip entry file will be ignored: " + Root() + "dest2/../x"),
              std::string::npos);
    EXPECT_FALSE(InSave("x"));
}

TEST_F(ZipArchives, LinksInTheDestinationAreNotWrittenThrough)
{
    const std::string outside = Base() + "/outside";
    fs::create_directories(outside);
    test_support::WriteFile(outside + "/target.txt", {'o', 'l', 'd'});
    // Each extraction gets a destination of its own, so the second one meets links that the first
    // has not touched.
    for (const char* dest : {"d1", "d2"}) {
        fs::create_directories(Root() + dest);
        // Two cases: a link as a folder on the way to the entry, and below it a link that has the
        // entry's own name. Following either would write outside the destination.
        fs::create_directory_symlink(outside, Root() + dest + "/link");
        fs::create_symlink(outside + "/target.txt", Root() + dest + "/file.txt");
    }
    MakeArchive(Root() + "links.zip", {{"link/planted.txt", "bad"}, {"file.txt", "new"}, {"fine.txt", "fine"}});
    EXPECT_EQ(Num("zip_unzip", {S("links.zip"), S("d1")}), 3);
    Num("zip_unzip_async", {S("links.zip"), S("d2")});
    StepUntil(1);
    EXPECT_FALSE(fs::exists(outside + "/planted.txt"));
    EXPECT_EQ(test_support::ReadFile(outside + "/target.txt"), "old");
    EXPECT_EQ(SaveText("d1/fine.txt"), "fine");
    EXPECT_EQ(SaveText("d2/fine.txt"), "fine");
}

TEST_F(ZipArchives, EntriesAboveTheLimitAreSkippedWithoutTrustingTheirSize)
{
    Zip_SetEntryLimit(1 << 20);
    // 3 MiB of zeros against a limit of 1 MiB. They pack to a few kilobytes, so the size of the
    // archive gives no hint, and the limit has to act on the unpacked bytes.
    MakeArchive(Root() + "bomb.zip", {{"big.bin", std::string(3 << 20, '\0')}, {"small.txt", "small"}});
    EXPECT_EQ(Num("zip_unzip", {S("bomb.zip"), S("b1")}), 2);
    EXPECT_FALSE(InSave("b1/big.bin"));
    EXPECT_EQ(SaveText("b1/small.txt"), "small");
    Num("zip_unzip_async", {S("bomb.zip"), S("b2")});
    StepUntil(1);
    ASSERT_EQ(log.Seen().size(), 1u);
    // The skipped entry shows in the status here, while the immediate extraction still counts it;
    // in both cases the small file after it is written.
    EXPECT_EQ(log.Seen()[0]["status"], "-1");
    EXPECT_FALSE(InSave("b2/big.bin"));
    EXPECT_EQ(SaveText("b2/small.txt"), "small");
}

// A stored entry whose header promises more bytes than it holds.
TEST_F(ZipArchives, AnEntryShorterThanItsSizeIsAReadUnderflow)
{
    const std::string data = "hello", name = "a.txt";
    const uint32_t crc = crc32(0, reinterpret_cast<const Bytef*>(data.data()), data.size());
    std::string bytes;
    // Appends the low byte first: put(20, 2) adds the bytes 14 00 in hex.
    const auto put = [&bytes](uint32_t value, int size) {
        for (int i = 0; i < size; ++i) bytes += static_cast<char>(value >> (8 * i) & 0xFF);
    };
    // Writes either record kind, since both share the run from the version needed to the extra
    // length. The directory record has one more field before that run and five after it, and the
    // name closes both.
    const auto header = [&](bool central) {
        bytes += central ? "PK\x01\x02" : "PK\x03\x04";
        if (central) put(20, 2);
        // Version needed, flags, method, time and date. Method 0 means stored, where the two sizes
        // below should agree; 5 against 10 is what makes the read fall short.
        for (uint32_t value : {20u, 0u, 0u, 0u, 0u}) put(value, 2);
        put(crc, 4);
        put(5, 4);   // stored bytes
        put(10, 4);  // the size it claims
        put(static_cast<uint32_t>(name.size()), 2);
        put(0, 2);
        // Comment length, disk number and internal attributes, then external attributes and the
        // local header's offset. That offset is truly 0, as the one local header opens the
        // archive.
        if (central)
            for (int size : {2, 2, 2, 4, 4}) put(0, size);
        bytes += name;
    };
    header(false);
    bytes += data;
    // The end record needs the directory's start and length: 30 + 5 + 5 = 40 bytes come before it,
    // and its one record takes 46 + 5 = 51.
    const size_t directory = bytes.size();
    header(true);
    const size_t directorySize = bytes.size() - directory;
    bytes += "PK\x05\x06";
    // Two disk numbers, then the entries on this disk and in total.
    for (uint32_t value : {0u, 0u, 1u, 1u}) put(value, 2);
    put(static_cast<uint32_t>(directorySize), 4);
    put(static_cast<uint32_t>(directory), 4);
    put(0, 2);
    PutSave("short.zip", bytes);

    // This message goes to standard output and not to the debug text the other tests search, so it
    // has to be captured, and flushed before it is read.
    testing::internal::CaptureStdout();
    EXPECT_EQ(Num("zip_unzip", {S("short.zip"), S("s")}), 1);
    std::fflush(stdout);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("read underflow detected\n"), std::string::npos);
    EXPECT_FALSE(InSave("s/a.txt"));
}

TEST_F(ZipArchives, FolderOnlyAndMissingArchives)
{
    MakeArchive(Root() + "folders.zip", {}, {"one", "two/three"});
    // The folder two has no entry of its own, so it is not in the count, yet it must be made for
    // two/three to exist.
    EXPECT_EQ(Num("zip_unzip", {S("folders.zip"), S("f1")}), 2);
    EXPECT_TRUE(fs::is_directory(Root() + "f1/one"));
    EXPECT_TRUE(fs::is_directory(Root() + "f1/two/three"));
    const double folders = Num("zip_unzip_async", {S("folders.zip"), S("f2")});
    const double missing = Num("zip_unzip_async", {S("nowhere.zip"), S("f3")});
    // An archive that cannot be opened gives a count of 0 and adds no event to the two awaited
    // below.
    EXPECT_EQ(Num("zip_unzip", {S("nowhere.zip"), S("f4")}), 0);
    StepUntil(2);
    ASSERT_EQ(log.Seen().size(), 2u);
    // The two extractions are under way together, so the checks look events up by id and do not
    // rely on their order.
    std::map<std::string, std::string> statusById;
    for (const auto& seen : log.Seen()) statusById[seen["id"]] = seen["status"];
    EXPECT_EQ(statusById[std::to_string(static_cast<int>(folders))], "0");
    EXPECT_EQ(statusById[std::to_string(static_cast<int>(missing))], "-1");
    // Both extractions name the archive by the path it was looked for at.
    EXPECT_NE(m_debug.text.find("Couldn't load zip file: " + Root() + "nowhere.zip\n"), std::string::npos)
        << m_debug.text;
    EXPECT_NE(m_debug.text.find("Unable to open " + Root() + "nowhere.zip for decompression\n"), std::string::npos);
    EXPECT_TRUE(fs::is_directory(Root() + "f2/two/three"));
}

}  // namespace

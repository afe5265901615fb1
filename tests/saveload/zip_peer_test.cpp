// Archives made by an independent tool (the zip program) extracted by
// zip_unzip and zip_unzip_async: every file, empty ones included, byte for
// byte, and every folder, empty ones included.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "runner/core/job_manager.h"
#include "tests/saveload/saveload_support.h"
#include "tests/support/peer_process.h"

namespace {

namespace fs = std::filesystem;

// Each file (its size and a digest of its bytes) and each folder under the
// root, by relative path.
std::map<std::string, std::string> Tree(const fs::path& root)
{
    std::map<std::string, std::string> tree;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        const std::string name = fs::relative(entry.path(), root).string();
        if (entry.is_directory()) {
            tree[name] = "folder";
            continue;
        }
        const std::string bytes = test_support::ReadFile(entry.path().string());
        tree[name] = std::to_string(bytes.size()) + " bytes, digest " + std::to_string(std::hash<std::string>{}(bytes));
    }
    return tree;
}

class ZipToolArchives : public test_support::SaveLoadTest {
protected:
    void SetUp() override
    {
        SaveLoadTest::SetUp();
        m_zip = peer_process::FindProgram("zip");
        if (m_zip.empty()) GTEST_SKIP() << "no zip program (Debian: zip) to make the archive: skipped";
        m_savedJobs = g_pJobManager;
        m_jobs = std::make_unique<JobManager>(1);
        m_jobs->StartWorkers();
        g_pJobManager = m_jobs.get();
    }
    void TearDown() override
    {
        if (m_jobs != nullptr) {
            m_jobs.reset();
            g_pJobManager = m_savedJobs;
        }
        SaveLoadTest::TearDown();
    }

    std::string m_zip;
    std::unique_ptr<JobManager> m_jobs;
    JobManager* m_savedJobs = nullptr;
};

TEST_F(ZipToolArchives, BothExtractionsGiveBackTheToolsTreeWithItsEmptyFilesAndFolders)
{
    const fs::path source = Root() + "source";
    fs::create_directories(source / "empty folder");
    fs::create_directories(source / "nested/deeper/empty too");
    PutSave("source/empty.txt", "");
    PutSave("source/nested/text.txt", "some words\n");
    PutSave("source/nested/deeper/empty.bin", "");
    std::string binary;
    for (int i = 0; i < 70000; ++i) binary += static_cast<char>((i * 37) % 256);
    PutSave("source/nested/deeper/data.bin", binary);
    // The tool stores folder entries and compresses what it can.
    ASSERT_EQ(peer_process::RunQuietly(
                  {"/bin/sh", "-c", "cd '" + source.string() + "' && '" + m_zip + "' -r -q ../made.zip ."}),
              0);
    const std::map<std::string, std::string> expected = Tree(source);
    ASSERT_EQ(expected.at("empty folder"), "folder");

    EXPECT_EQ(Num("zip_unzip", {S("made.zip"), S("now")}), static_cast<double>(expected.size()));
    EXPECT_EQ(Tree(Root() + "now"), expected);
    Num("zip_unzip_async", {S("made.zip"), S("later")});
    StepUntil(1);
    ASSERT_EQ(log.Seen().size(), 1u);
    EXPECT_EQ(log.Seen()[0]["status"], "0");
    EXPECT_EQ(Tree(Root() + "later"), expected);
}

}  // namespace

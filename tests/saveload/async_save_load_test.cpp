// Asynchronous saves and loads of buffers, alone and in groups.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "runner/saveload/async_save_load.h"
#include "tests/saveload/saveload_support.h"

namespace {

// Drives the asynchronous buffer built-ins by name, then checks the event log, the save area and
// the buffers. A request outside a group gets an id of its own. Between group begin and end the
// calls queue up, a save gives -1, and the end call gives the one id that the event later carries.
// StepUntil pumps requests and main-thread jobs until the expected number of events is logged, so
// the tests step before they read a status, a written file or a loaded text.
class AsyncSaveLoad : public test_support::SaveLoadTest {
protected:
    double Save(int32_t buffer, const std::string& name, double offset, double size)
    {
        return Num("buffer_save_async", {Buf(buffer), S(name), offset, size});
    }
    double Load(int32_t buffer, const std::string& name, double offset, double size)
    {
        return Num("buffer_load_async", {Buf(buffer), S(name), offset, size});
    }
    // Gives the error text of the call, so an empty string means that the group is now open and
    // takes in the saves and loads that follow.
    std::string Begin(const std::string& group) { return ErrorOf("buffer_async_group_begin", {S(group)}); }
};

TEST_F(AsyncSaveLoad, ASaveOutsideAGroupLandsInDefaultAtTheNextStep)
{
    const int32_t buffer = BufferOf("hello");
    const double id = Save(buffer, "a.dat", 0, 5);
    ASSERT_GE(id, 0);
    // The call queues the write; before the first step there is no file yet.
    EXPECT_FALSE(InSave("default/a.dat"));
    // The bytes were taken at the call.
    Buffer_Get(buffer)->Data()[0] = 'J';
    StepUntil(1);
    ASSERT_EQ(log.Seen().size(), 1u);
    EXPECT_EQ(log.Seen()[0].subtype, ASYNC_SAVE_LOAD_EVENT);
    // The whole map is compared, so an additional key would fail too. The id comes back as a
    // double, and without the cast to_string would add decimals to it.
    EXPECT_EQ(log.Seen()[0].pairs, (std::map<std::string, std::string>{
                                       {"id", std::to_string(static_cast<int>(id))}, {"status", "1"}, {"error", "0"}}));
    EXPECT_EQ(SaveText("default/a.dat"), "hello");
}

TEST_F(AsyncSaveLoad, AGroupIsOneRequestWrittenNewestFirst)
{
    EXPECT_EQ(Begin("slot1"), "");
    // Size -1 takes the whole used size, here the one byte of the text.
    EXPECT_EQ(Save(BufferOf("A"), "a.dat", 0, -1), -1);
    EXPECT_EQ(Save(BufferOf("B"), "b.dat", 0, -1), -1);
    // Two saves of one name: the older one is written last and stays.
    EXPECT_EQ(Save(BufferOf("older"), "same.dat", 0, -1), -1);
    EXPECT_EQ(Save(BufferOf("newer"), "same.dat", 0, -1), -1);
    const double id = Num("buffer_async_group_end", {});
    ASSERT_GE(id, 0);
    StepUntil(1);
    // One more pass after the first event: a second event for the same group would turn up here
    // and break the count of 1.
    AsyncEvent_ProcessRequests();
    ASSERT_EQ(log.Seen().size(), 1u);
    EXPECT_EQ(log.Seen()[0]["id"], std::to_string(static_cast<int>(id)));
    EXPECT_EQ(log.Seen()[0]["status"], "1");
    EXPECT_EQ(SaveText("slot1/a.dat"), "A");
    EXPECT_EQ(SaveText("slot1/b.dat"), "B");
    EXPECT_EQ(SaveText("slot1/same.dat"), "older");
    EXPECT_FALSE(InSave("default/a.dat"));
}

TEST_F(AsyncSaveLoad, GroupNamesWithSlashesOrSpacesAreRefusedAndTheEmptyNameWritesAtTheTop)
{
    // A refused name must leave no group open, or the begin with the empty name below would report
    // a second group.
    for (const char* name : {"a/b", "a\\b", "a b", "tab\there", "line\n"})
        EXPECT_EQ(Begin(name), "Group name should not contain whitespace or slash characters.") << name;
    EXPECT_EQ(Begin(""), "");
    Save(BufferOf("top"), "top.dat", 0, -1);
    Num("buffer_async_group_end", {});
    StepUntil(1);
    EXPECT_EQ(SaveText("top.dat"), "top");
}

TEST_F(AsyncSaveLoad, AnOverLongGroupFailsInsteadOfWritingAtTheTop)
{
    // 1500 letters hold neither slash nor whitespace, so begin accepts them; the failure shows
    // later, as status 0 in the event.
    EXPECT_EQ(Begin(std::string(1500, 'g')), "");
    Save(BufferOf("x"), "long.dat", 0, -1);
    Num("buffer_async_group_end", {});
    StepUntil(1);
    ASSERT_EQ(log.Seen().size(), 1u);
    EXPECT_EQ(log.Seen()[0]["status"], "0");
    EXPECT_FALSE(InSave("long.dat"));
}

TEST_F(AsyncSaveLoad, AGroupFolderTheSaveAreaRefusesLeavesTheFilesTheirOwnNames)
{
    // Two dots pass the name check, having neither slash nor whitespace, so the folder is refused
    // later, when the request is carried out, and the request still succeeds.
    EXPECT_EQ(Begin(".."), "");
    Save(BufferOf("up"), "up.dat", 0, -1);
    Num("buffer_async_group_end", {});
    StepUntil(1);
    ASSERT_EQ(log.Seen().size(), 1u);
    EXPECT_EQ(log.Seen()[0]["status"], "1");
    EXPECT_EQ(SaveText("up.dat"), "up");
    EXPECT_FALSE(std::filesystem::exists(Base() + "/data/up.dat"));
    // A load in the same group finds it there.
    const int32_t buffer = BufferOf("....");
    EXPECT_EQ(Begin(".."), "");
    Load(buffer, "up.dat", 0, -1);
    Num("buffer_async_group_end", {});
    StepUntil(2);
    EXPECT_EQ(log.Seen()[1]["status"], "1");
    // The two loaded bytes replace the first two dots; the used size stays 4 because the file is
    // shorter than the buffer's content.
    EXPECT_EQ(TextOf(buffer), "up..");
}

TEST_F(AsyncSaveLoad, SaveRangesAreCutToTheUsedSize)
{
    const int32_t buffer = BufferOf("0123456789");
    // From offset 6 just 4 of the 10 bytes are left, so the size 100 is cut to 4.
    Save(buffer, "tail.dat", 6, 100);
    // The offset -5 becomes 0 while the size stays 3, which gives 012.
    Save(buffer, "clamped.dat", -5, 3);
    // Offset 50 lies beyond the 10 used bytes, so nothing is left to write.
    Save(buffer, "past.dat", 50, 2);
    StepUntil(3);
    EXPECT_EQ(SaveText("default/tail.dat"), "6789");
    EXPECT_EQ(SaveText("default/clamped.dat"), "012");
    EXPECT_EQ(SaveText("default/past.dat"), "");
}

TEST_F(AsyncSaveLoad, AMissingLoadReportsStatus0AndGivesTheBufferBack)
{
    const int32_t buffer = BufferOf("keep");
    const double id = Load(buffer, "missing.dat", 0, -1);
    ASSERT_GE(id, 0);
    // The waiting load counts as a user of the buffer, and that blocks the delete. The count must
    // drop to 0 with the event even when the load fails, or the buffer could not be deleted later.
    EXPECT_EQ(Users(buffer), 1);
    Call("buffer_delete", {Buf(buffer)});  // refused while the load waits
    EXPECT_NE(Buffer_Get(buffer), nullptr);
    StepUntil(1);
    ASSERT_EQ(log.Seen().size(), 1u);
    EXPECT_EQ(log.Seen()[0]["status"], "0");
    EXPECT_EQ(TextOf(buffer), "keep");
    EXPECT_EQ(Users(buffer), 0);
}

TEST_F(AsyncSaveLoad, LoadsLookInTheGroupFolderFirstThenForThePlainName)
{
    PutSave("g/both.dat", "from group");
    PutSave("both.dat", "from top");
    PutSave("top.dat", "only top");
    PutGame("bundled.dat", "bundle");
    const int32_t both = BufferOf("");
    const int32_t top = BufferOf("");
    EXPECT_EQ(Begin("g"), "");
    Load(both, "both.dat", 0, -1);
    Load(top, "top.dat", 2, 4);  // into offset 2, the first 4 bytes
    Num("buffer_async_group_end", {});
    const int32_t bundled = BufferOf("");
    // Loaded outside the group, because a group that mixes bundled and saved files is refused at
    // its end. This makes it a request of its own and the second event.
    Load(bundled, "bundled.dat", 0, -1);
    StepUntil(2);
    ASSERT_EQ(log.Seen().size(), 2u);
    EXPECT_EQ(TextOf(both), "from group");
    // The length is given because the two bytes before offset 2 are zeros and would end a plain
    // literal. Four bytes of the file at offset 2 make a used size of 6.
    EXPECT_EQ(TextOf(top), std::string("\0\0only", 6));
    EXPECT_EQ(TextOf(bundled), "bundle");
    EXPECT_EQ(Users(both) + Users(top) + Users(bundled), 0);
}

TEST_F(AsyncSaveLoad, ALoadGroupTouchingTheBundleFailsAndGivesItsBuffersBack)
{
    PutGame("g1.dat", "game");
    PutSave("s1.dat", "save");
    const int32_t first = BufferOf("");
    const int32_t second = BufferOf("");
    EXPECT_EQ(Begin("mix"), "");
    Load(first, "g1.dat", 0, -1);
    Load(second, "s1.dat", 0, -1);
    // The refusal comes from the end call itself, and the buffers are free again without a step.
    EXPECT_EQ(ErrorOf("buffer_async_group_end", {}), "Do not mix buffer loads from bundle and savedata in one group.");
    EXPECT_EQ(Users(first), 0);
    EXPECT_EQ(Users(second), 0);
    Call("buffer_delete", {Buf(first)});
    EXPECT_EQ(Buffer_Get(first), nullptr);
    // The group stays open, its loads dropped.
    EXPECT_EQ(Begin("again"), "only one buffer group at a time");
    EXPECT_EQ(ErrorOf("buffer_async_group_end", {}), "no content in group to save");
    AsyncEvent_ProcessRequests();
    EXPECT_TRUE(log.Seen().empty());
}

TEST_F(AsyncSaveLoad, GroupMisuseIsReported)
{
    EXPECT_EQ(ErrorOf("buffer_async_group_end", {}), "no matching buffer_group_begin");
    EXPECT_EQ(Begin("slot"), "");
    EXPECT_EQ(ErrorOf("buffer_async_group_end", {}), "no content in group to save");
    // The refused end left the group open, so even the same name counts as a second group.
    EXPECT_EQ(Begin("slot"), "only one buffer group at a time");
    const int32_t buffer = BufferOf("x");
    Save(buffer, "x.dat", 0, -1);
    EXPECT_EQ(ErrorOf("buffer_load_async", {Buf(buffer), S("x.dat"), 0, -1}),
              "mixing async save and loads in the same group");
    // The save took its bytes at the call and the refused load leaves no user behind; a count of 1
    // here would have no event to bring it down.
    EXPECT_EQ(Users(buffer), 0);
    EXPECT_EQ(ErrorOf("buffer_save_async", {Buf(20), S("x.dat"), 0, -1}), "Illegal Buffer Index 20");
}

TEST_F(AsyncSaveLoad, AnAbsoluteNameIgnoresTheGroupFolder)
{
    EXPECT_EQ(Begin("grp"), "");
    Save(BufferOf("abs"), Root() + "abs.dat", 0, -1);
    Num("buffer_async_group_end", {});
    StepUntil(1);
    EXPECT_EQ(SaveText("abs.dat"), "abs");
    EXPECT_FALSE(InSave("grp/abs.dat"));
}

TEST_F(AsyncSaveLoad, OptionsAnswerAsTheirKindAndUnknownOnesAreReported)
{
    const struct {
        const char* name;
        qwl::Value value;
        // Known options answer 1 or 0 and the unknown one answers 0 as well, so the debug text is
        // what tells them apart.
        double result;
    } cases[] = {
        {"subtitle", S("t"), 1}, {"ps4_titleid", S(""), 1}, {"showdialog", qwl::Value(1.0), 1},
        {"savepadindex", qwl::Value(2.0), 0}, {"accountindex", qwl::Value(3.0), 0},
        {"ps5_nospace_dialog", qwl::Value(1.0), 0}, {"temprloc", S("/tmp/elsewhere"), 0}, {"bogus", qwl::Value(1.0), 0},
    };
    for (const auto& c : cases) EXPECT_EQ(Num("buffer_async_group_option", {S(c.name), c.value}), c.result) << c.name;
    EXPECT_NE(m_debug.text.find("unknown option bogus passed to F_BUFFER_Async_Group_Option"), std::string::npos);
    // Set to 3 by the loop above; the options after it leave it alone.
    EXPECT_EQ(AsyncGroup_AccountIndex(), 3);
    // A group that makes a request resets the account index.
    Begin("s");
    Save(BufferOf("x"), "x.dat", 0, -1);
    Num("buffer_async_group_end", {});
    EXPECT_EQ(AsyncGroup_AccountIndex(), -1);
}

}  // namespace

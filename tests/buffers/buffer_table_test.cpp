// The buffer table and the built-ins game code calls: slot reuse and growth,
// the refusals and their texts, lookups from other threads while the table
// grows, and freeing everything while workers still hold buffers.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "runner/bindings/builtin_registry.h"
#include "runner/buffers/buffer.h"
#include "runner/buffers/buffer_hooks.h"
#include "runner/buffers/buffer_table.h"
#include "runner/core/error/error.h"
#include "runner/core/error/error_exception.h"
#include "runner/core/job_manager.h"
#include "runner/script/builtin_table.h"
#include "runner/script/compiled_value.h"
#include "tests/core/gc/gc_test_world.h"
#include "tests/support/runner_fixture.h"

namespace buffer_table_test {

using qwl::Value;

// Drives the runner's buffer table in two ways: through the built-in rows that scripts reach, and
// straight through the runner's own slot, lookup and work routines. The fixture empties the table
// before and after a test and makes errors throw, so Call runs a built-in by name and ErrorOf
// turns the exception it raises into text. Scripts see a buffer as a reference that carries a slot
// index, and the tests go from that index to the object with Buffer_Get. Because the table starts
// empty, many expectations rest on exact slots: the first buffer lands in 0 and the first growth
// comes after 32. The later tests add a second thread, a job worker and a graphics hook.
Value Ref(uint32_t typeCode, int32_t index)
{
    RValue raw{};
    RValue_InitRefTyped(&raw, typeCode, index);
    return Value(raw);
}
Value R(double real) { return Value(real); }

// Shared state here is global (table, hooks, error flags), so SetUp and TearDown both put it in a
// known state and no test may count on what another one left.
class BufferTable : public test_support::RunnerTest {
protected:
    void SetUp() override
    {
        gc_test::MakeGlobalObject();
        int32_t id = -1;
        // The lookup of one built-in tells whether the groups are registered already, so later
        // tests in the same process do not register them again.
        if (!Builtin_Find("buffer_create", &id)) BuiltinRegistry_RegisterGroups();
        // With this set an error leaves the routine as an OVQWLException, which is what ErrorOf
        // catches.
        g_ErrorsThrow = true;
        Buffer_ReleaseTable();
    }
    void TearDown() override
    {
        Buffer_ReleaseTable();
        // A hook set by a test would otherwise stay in place for the next one; a default
        // BufferHooks takes it out.
        g_BufferHooks = BufferHooks{};
        g_ErrorsThrow = false;
        g_ErrorPending = false;
    }

    // Runs the routine from the built-in's row directly, with null for both instance arguments. An
    // exception passes through to the caller, so a test that expects a refusal goes by way of
    // ErrorOf.
    static Value Call(const char* name, const std::vector<Value>& args)
    {
        int32_t id = -1;
        EXPECT_TRUE(Builtin_Find(name, &id)) << name;
        std::vector<RValue> raw;
        // The routine takes one contiguous RValue array, so the values are copied out of their
        // wrappers; args still holds the originals until the call is over.
        for (const Value& arg : args) raw.push_back(*arg.get());
        Value result;
        CurrentBuiltinScope running(Builtin_Row(id));
        Builtin_Row(id)->routine(*result.get(), nullptr, nullptr, static_cast<int32_t>(raw.size()), raw.data());
        return result;
    }
    // The text of the error the call raises; "" for none.
    static std::string ErrorOf(const char* name, const std::vector<Value>& args)
    {
        // The text is copied into a std::string before the exception's value is released, so what
        // is returned does not depend on that value.
        try {
            Call(name, args);
        } catch (OVQWLException& exception) {
            std::string message = OVQWLException_GetMessage(exception);
            RValue_Release(&exception.value);
            return message;
        }
        return "";
    }
    static Value Create(int32_t size, int32_t type = BUFFER_FIXED, int32_t alignment = 1)
    {
        return Call("buffer_create", {R(size), R(type), R(alignment)});
    }
    static int32_t Index(const Value& buffer) { return RValue_RefIndex(buffer.get()); }
    static double Real(const Value& value) { return value.get()->real; }
};

// Traces the slots by number: a, b and c take 0, 1 and 2, deleting b opens 1, and the next create
// must take 1 rather than 3.
TEST_F(BufferTable, SlotsAreReusedLowestFirstAndTheTableDoublesFrom32)
{
    const Value a = Create(4);
    const Value b = Create(4);
    const Value c = Create(4);
    EXPECT_EQ(RValue_Kind(b.get()), VALUE_REF);
    EXPECT_EQ(RValue_RefType(b.get()), REFTYPE_BUFFER);
    EXPECT_EQ(Index(b), 1);
    Call("buffer_delete", {b});
    EXPECT_FALSE(Call("buffer_exists", {b}).get()->real != 0);
    EXPECT_EQ(Index(Create(4)), 1);
    EXPECT_EQ(Buffer_Count(), 32);

    // Slots 0 to 2 are taken, so this fills 3 to 31 and leaves the table full at 32 without
    // growth. The create after it is the 33rd and has to double the table.
    for (int32_t i = 3; i < 32; ++i) Create(1);
    EXPECT_EQ(Buffer_Count(), 32);
    EXPECT_EQ(Index(Create(1)), 32);
    EXPECT_EQ(Buffer_Count(), 64);
    int32_t last = 0;
    int32_t capacity = 0;
    // Gives the number of live buffers and, through its pointers, the highest used slot and the
    // capacity. Slots 0 to 32 are in use, hence 33, 32 and 64.
    EXPECT_EQ(Buffer_CountLive(&last, &capacity), 33);
    EXPECT_EQ(last, 32);
    EXPECT_EQ(capacity, 64);
    // 32 more buffers take slots 33 to 64. Slot 64 lies one past a table of 64, so the last of
    // them forces the second doubling.
    for (int32_t i = 33; i < 65; ++i) Create(1);
    EXPECT_EQ(Buffer_Count(), 128);
    // c has size 4 while the fillers have size 1, so this shows that slot 2 still leads to the
    // same buffer after two growths.
    EXPECT_EQ(Buffer_Get(Index(c))->Size(), 4);
    EXPECT_NE(Buffer_Get(Index(a)), nullptr);

    Buffer_FreeAll();
    // Null is accepted for an output that is not wanted. With no live buffer the highest slot is
    // -1, as 0 would name a real one.
    EXPECT_EQ(Buffer_CountLive(&last, nullptr), 0);
    EXPECT_EQ(last, -1);
    EXPECT_EQ(Buffer_Count(), 128);  // the table keeps its capacity
}

TEST_F(BufferTable, BadArgumentsAreRefusedWithTheirTexts)
{
    // One refused call: the built-in, its arguments and the whole error text expected from it.
    struct Case {
        const char* name;
        std::vector<Value> args;
        const char* error;
    };
    const Value fixed = Create(4);
    // The calls share one fixed buffer of 4 bytes in slot 0. Index 5 lies inside the table of 32
    // but holds nothing, so the built-in's own text names it, and a u64 read needs 8 bytes where
    // there are 4.
    const Case cases[] = {
        {"buffer_create", {R(-1), R(0), R(1)}, "buffer_create: Illegal size -1"},
        {"buffer_create", {R(4), R(0), R(0)}, "buffer_create: Illegal alignment size 0"},
        {"buffer_create", {R(4), R(0), R(1025)}, "buffer_create: Illegal alignment size 1025"},
        {"buffer_create",
         {R(4), R(7), R(1)},
         "Unknown buffer type, should be one of buffer_fixed, buffer_grow, buffer_wrap, buffer_fast, buffer_vbuffer"},
        {"buffer_write", {R(5), R(BUFFER_U8), R(1)}, "Illegal Buffer Index 5"},
        {"buffer_set_used_size", {fixed, R(-2)}, "Illegal size passed to buffer_set_used_size -2"},
        {"buffer_resize", {fixed, R(-8)}, "buffer_resize: Illegal size -8"},
        {"buffer_read", {fixed, R(BUFFER_U64)}, "Attempting to read from outside the buffer, returning 0"},
    };
    for (const Case& c : cases) EXPECT_EQ(ErrorOf(c.name, c.args), c.error) << c.name;
    // The refused resize and used size calls must leave the buffer as it was.
    EXPECT_EQ(Buffer_Get(Index(fixed))->Size(), 4);
    // The refused unknown type left no slot reserved.
    EXPECT_EQ(Index(Create(1)), 1);
    // 40 is beyond the 32 slots, so the complaint comes from the reference getter with the table's
    // limit in it, unlike the empty slot 5 above. Only part of the text is compared.
    const std::string outside = ErrorOf("buffer_tell", {R(40)});
    EXPECT_NE(outside.find("invalid reference to (buffer) - requested 40 max is 32"), std::string::npos) << outside;

    // Outside the table or an empty slot: delete and buffer_exists say nothing;
    // the type and alignment getters keep only the reference getter's word
    // for an index outside the table, and read no other kind of value.
    EXPECT_EQ(ErrorOf("buffer_delete", {R(99)}), "");
    EXPECT_EQ(ErrorOf("buffer_delete", {R(7)}), "");
    EXPECT_EQ(Real(Call("buffer_get_type", {R(7)})), -1);
    EXPECT_EQ(Real(Call("buffer_get_alignment", {Value()})), -1);
    for (const char* getter : {"buffer_get_type", "buffer_get_alignment"}) {
        const std::string beyond = ErrorOf(getter, {R(40)});
        EXPECT_NE(beyond.find("invalid reference to (buffer) - requested 40 max is 32"), std::string::npos)
            << getter << ": " << beyond;
    }
    EXPECT_EQ(ErrorOf("buffer_exists", {R(40)}), "");
    EXPECT_FALSE(Call("buffer_exists", {Value()}).get()->real != 0);
    // Slot 0 holds the fixed buffer. The answer is a real boolean value, and the next line shows
    // that the string "0" is taken as index 0 too.
    EXPECT_EQ(RValue_Kind(Call("buffer_exists", {R(0)}).get()), VALUE_BOOL);
    EXPECT_TRUE(Call("buffer_exists", {Value("0")}).get()->real != 0);
}

// A buffer counts its pending users in asyncUsers; deletion is refused while the count is above
// zero and works again once it is back at zero.
TEST_F(BufferTable, ABufferWithAPendingLoadCannotBeDeleted)
{
    const Value buffer = Create(8);
    // The count is set by hand, so the refusal can be tested without starting a load.
    Buffer_Get(Index(buffer))->asyncUsers = 1;
    EXPECT_EQ(ErrorOf("buffer_delete", {buffer}), "Cannot delete buffer, it's in use by 1 others");
    ASSERT_NE(Buffer_Get(Index(buffer)), nullptr);
    // The lock was let go when the error was thrown: another thread can take it.
    std::atomic<bool> took{false};
    // Another thread is needed, because a lock that lets its holder enter again would hide a hold
    // left over on this thread. If the lock were still held, the join would not return.
    std::thread([&] {
        Buffer_AllocLock()->Lock();
        took = true;
        Buffer_AllocLock()->Unlock();
    }).join();
    EXPECT_TRUE(took);

    Buffer_Get(Index(buffer))->asyncUsers = 0;
    EXPECT_EQ(ErrorOf("buffer_delete", {buffer}), "");
    EXPECT_EQ(Buffer_Get(Index(buffer)), nullptr);
}

// A buffer whose block cannot be had leaves buffer_create's result at -1,
// with no error of its own: the child process runs short of address space.
TEST_F(BufferTable, ABufferThatCannotBeAllocatedIsMinusOneWithoutAnError)
{
    // The address sanitizer ends the process on a failed allocation instead
    // of handing back null; its run-time is there in the sanitizer build.
    if (dlsym(RTLD_DEFAULT, "__asan_init") != nullptr) GTEST_SKIP() << "allocation failures end a sanitized process";
    // Runs in the child process of EXPECT_EXIT, so the lowered limit does not touch the other
    // tests. Exit code 0 means both checks held, 1 that one failed and 2 that the limit could not
    // be set.
    const auto createShortOfMemory = [] {
        long pages = 0;
        // The first number in statm is the process's whole address space in pages.
        std::ifstream("/proc/self/statm") >> pages;
        // Leaves 256 MiB above what is mapped now, while the buffer asks for 2147479551 bytes,
        // close to 2 GiB, so the block cannot fit but small allocations still can.
        const rlim_t room = static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) + (256u << 20);
        const rlimit limit{room, room};
        if (setrlimit(RLIMIT_AS, &limit) != 0) std::_Exit(2);
        // ErrorOf drops the result and Create does not look at errors, so the same request is made
        // twice to check each side.
        const std::string error = ErrorOf("buffer_create", {R(INT32_MAX - 4096), R(BUFFER_FIXED), R(1)});
        const Value made = Create(INT32_MAX - 4096);
        const bool minusOne = RValue_Kind(made.get()) == VALUE_REAL && made.get()->real == -1;
        // _Exit leaves at once, without running exit handlers or static destructors in the child.
        std::_Exit(error.empty() && minusOne ? 0 : 1);
    };
    EXPECT_EXIT(createShortOfMemory(), ::testing::ExitedWithCode(0), "");
}

// Follows one grow buffer through the built-ins, with each position and used size resting on the
// writes before it.
TEST_F(BufferTable, TheBuiltinsReachTheTypedOperations)
{
    const Value buffer = Create(16, BUFFER_GROW, 4);
    // The u8 takes byte 0 and the f64 is moved up to offset 4, so it ends at 12. The unknown type
    // 99 gives -1 and leaves the position there.
    EXPECT_EQ(Real(Call("buffer_write", {buffer, R(BUFFER_U8), R(1)})), 0);
    EXPECT_EQ(Real(Call("buffer_write", {buffer, R(BUFFER_F64), R(2.5)})), 0);
    EXPECT_EQ(Real(Call("buffer_write", {buffer, R(99), R(1)})), -1);
    EXPECT_EQ(Real(Call("buffer_tell", {buffer})), 12);  // the f64 aligned to 4, not 8
    EXPECT_EQ(Real(Call("buffer_get_type", {buffer})), BUFFER_GROW);
    EXPECT_EQ(Real(Call("buffer_get_alignment", {buffer})), 4);
    // Goes to offset 4 from the start, where the f64 was aligned to, so the read that follows
    // finds 2.5.
    EXPECT_EQ(Real(Call("buffer_seek", {buffer, R(0), R(4)})), 4);
    EXPECT_EQ(Real(Call("buffer_read", {buffer, R(BUFFER_F64)})), 2.5);
    // The text and its end byte fill offsets 0 to 2, short of the f64 at 4, so the used size stays
    // 12 for the checks below.
    Call("buffer_poke", {buffer, R(0), R(BUFFER_STRING), Value("hi")});
    EXPECT_STREQ(RValue_GetStringOrEmpty(Call("buffer_peek", {buffer, R(0), R(BUFFER_STRING)}).get()), "hi");
    // Offset 40 is past the 16 bytes; a peek there gives undefined instead of raising an error.
    EXPECT_EQ(RValue_Kind(Call("buffer_peek", {buffer, R(40), R(BUFFER_U8)}).get()), VALUE_UNDEFINED);
    // Text has no fixed element size, so 0 is given for it.
    EXPECT_EQ(Real(Call("buffer_sizeof", {R(BUFFER_STRING)})), 0);
    EXPECT_EQ(Real(Call("buffer_sizeof", {R(BUFFER_F16)})), 2);

    const Value address = Call("buffer_get_address", {buffer});
    EXPECT_EQ(RValue_Kind(address.get()), VALUE_PTR);
    EXPECT_EQ(address.get()->ptr, Buffer_Get(Index(buffer))->Data());

    Call("buffer_resize", {buffer, R(32)});
    EXPECT_EQ(Real(Call("buffer_get_size", {buffer})), 32);
    // The used size only rises, and never past the size.
    IBuffer* object = Buffer_Get(Index(buffer));
    EXPECT_EQ(object->UsedSize(), 12);
    Call("buffer_set_used_size", {buffer, R(3)});
    EXPECT_EQ(object->UsedSize(), 12);
    // 100 is above the size and is cut to 32, whereas 3 was below the used size and changed
    // nothing.
    Call("buffer_set_used_size", {buffer, R(100)});
    EXPECT_EQ(object->UsedSize(), 32);

    // Past the end of a fast buffer reads 0 without an error.
    const Value fast = Create(1, BUFFER_FAST);
    // The first read takes the single byte, so the two after it are the ones past the end.
    EXPECT_EQ(ErrorOf("buffer_read", {fast, R(BUFFER_U8)}), "");
    EXPECT_EQ(Real(Call("buffer_read", {fast, R(BUFFER_U8)})), 0);
    EXPECT_EQ(ErrorOf("buffer_read", {fast, R(BUFFER_U8)}), "");
}

TEST_F(BufferTable, RunnerRoutinesCreateOverMemoryAndWriteByIndex)
{
    // Comes from the runner's allocator because the buffer is told to take the block over and
    // frees it with itself.
    auto* owned = static_cast<uint8_t*>(MemoryManager::Alloc(4, __FILE__, __LINE__, true));
    // With true the buffer uses the block itself, as the equal pointers show, and the whole block
    // counts as used.
    const int32_t over = Buffer_CreateFromMemory(owned, 4, true, BUFFER_FIXED, 1);
    ASSERT_GE(over, 0);
    EXPECT_EQ(Buffer_Get(over)->Data(), owned);
    EXPECT_EQ(Buffer_Get(over)->UsedSize(), 4);

    // This array is on the stack and is lent with false. The fast buffer must hold its own copy,
    // with the position after the last byte.
    uint8_t lent[3] = {7, 8, 9};
    const int32_t fast = Buffer_CreateFromMemory(lent, 3, false, BUFFER_FAST, 1);
    EXPECT_NE(Buffer_Get(fast)->Data(), lent);
    EXPECT_EQ(Buffer_Get(fast)->Position(), 3);
    EXPECT_EQ(Buffer_Get(fast)->Data()[2], 9);

    const int32_t grow = Buffer_Create(0, BUFFER_GROW, 1);
    // Both writes follow the buffer's position: three bytes bring a buffer of size 0 to 3, and the
    // u8 makes the used size 4. Zero means the write went well.
    EXPECT_EQ(Buffer_WriteBytesAt(grow, reinterpret_cast<const uint8_t*>("abc"), 3), 0);
    EXPECT_EQ(Buffer_WriteValueAt(grow, BUFFER_U8, R(4).get()), 0);
    EXPECT_EQ(Buffer_Get(grow)->UsedSize(), 4);
    // ErrorOf works by built-in name, so a direct call to the runner routine needs its own catch.
    // Slot 30 is inside the table but empty.
    try {
        Buffer_WriteValueAt(30, BUFFER_U8, R(4).get());
        ADD_FAILURE() << "no error";
    } catch (OVQWLException& exception) {
        EXPECT_STREQ(OVQWLException_GetMessage(exception), "Illegal Buffer Index 30");
        RValue_Release(&exception.value);
    }
    Buffer_Free(over);  // frees the memory it was given
    EXPECT_EQ(Buffer_Get(over), nullptr);
}

// A reserved slot is not a buffer, from any thread, and lookups stay sound
// while another thread makes the table grow.
TEST_F(BufferTable, LookupsNeverSeeTheReservationOrAFreedTable)
{
    const int32_t reserved = Buffer_AllocSlot();
    EXPECT_EQ(Buffer_Get(reserved), nullptr);
    EXPECT_FALSE(Call("buffer_exists", {R(reserved)}).get()->real != 0);
    // A reservation counts as taken for the allocator although lookups give null, so the second
    // one must get the next slot.
    EXPECT_EQ(Buffer_AllocSlot(), reserved + 1);
    // No buffer will be stored in these two slots, so they are given back; otherwise they would
    // stay taken, and first could not land in reserved.
    Buffer_Unreserve(reserved + 1);
    Buffer_Unreserve(reserved);
    const int32_t first = Buffer_Create(4, BUFFER_FIXED, 1);
    EXPECT_EQ(first, reserved);

    IBuffer* const firstBuffer = Buffer_Get(first);
    std::atomic<bool> stop{false};
    std::atomic<int32_t> wrong{0};
    // Looks slots up without taking a lock of its own while the main thread adds buffers. The
    // first buffer has size 4 and the others 1, so a wrong pointer or size is counted. Steps of 7
    // keep each pass over the table short.
    std::thread reader([&] {
        while (!stop.load()) {
            if (Buffer_Get(first) != firstBuffer) ++wrong;
            const int32_t slots = Buffer_Count();
            for (int32_t i = 0; i < slots; i += 7) {
                IBuffer* seen = Buffer_Get(i);
                if (seen != nullptr && seen->Size() != (i == first ? 4 : 1)) ++wrong;
            }
        }
    });
    std::vector<int32_t> made;
    for (int32_t i = 0; i < 3000; ++i) {
        const int32_t slot = Buffer_AllocSlot();
        // Yielding between reserving and storing gives the reader a chance to look at a slot that
        // is reserved but still has no buffer.
        std::this_thread::yield();
        Buffer_Store(slot, new Buffer_Standard(1, BUFFER_FIXED, 1));
        made.push_back(slot);
    }
    stop = true;
    // The reader uses locals of this test, so it has to end before wrong is judged and before they
    // go out of scope.
    reader.join();
    EXPECT_EQ(wrong.load(), 0);
    // 3001 buffers need seven doublings from 32, as 2048 is too few and 4096 is enough.
    EXPECT_EQ(Buffer_Count(), 4096);
    EXPECT_EQ(Buffer_Get(first), firstBuffer);
}

// Work off the main thread that holds buffers ends before the buffers go.
TEST_F(BufferTable, FreeAllWaitsForWorkersHoldingBuffers)
{
    // Shared by the test and the worker; the flags are atomic because one thread sets them while
    // the other reads.
    struct Work {
        int32_t buffer;
        std::atomic<bool> started{false};
        std::atomic<bool> finished{false};
        std::atomic<bool> refused{false};
    } work;
    work.buffer = Buffer_Create(64, BUFFER_FIXED, 1);

    JobManager manager(1);
    ASSERT_TRUE(manager.StartWorkers());
    const auto routine = [](void* data) {
        auto* w = static_cast<Work*>(data);
        // A refused start holds nothing, so this path returns without Buffer_EndWork. It sets
        // refused so that the waiting loop below still ends.
        if (!Buffer_BeginWork()) {
            w->refused = true;
            return;
        }
        // Set only after the work was let in, so Buffer_FreeAll below is called with a hold
        // already taken.
        w->started = true;
        // Keeps the hold long enough for Buffer_FreeAll to arrive. If it did not wait, finished
        // would most likely still be false when it returned.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        if (IBuffer* buffer = Buffer_Get(w->buffer)) {
            const uint8_t bytes[64] = {};
            buffer->WriteBytes(bytes, 1, 64);
        }
        // Must come before Buffer_EndWork, since Buffer_FreeAll may return as soon as the hold is
        // gone and the test then reads this flag.
        w->finished = true;
        Buffer_EndWork();
    };
    manager.SubmitJob(routine, &work, -1, nullptr, 0, false);
    while (!work.started.load() && !work.refused.load()) std::this_thread::yield();
    Buffer_FreeAll();
    EXPECT_TRUE(work.finished.load());
    EXPECT_EQ(Buffer_Get(work.buffer), nullptr);
    EXPECT_TRUE(Buffer_BeginWork());  // open again once the buffers are gone
    Buffer_EndWork();
    manager.StopWorkers();
}

TEST_F(BufferTable, VertexDataIsCopiedThroughTheGraphicsHook)
{
    static const uint8_t kVertices[12] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
    // Static so that the hook can reach it without a capture. The hook copies it on each call, so
    // changing it later in the test changes what the built-ins see.
    static BufferVertexSource s_source;
    g_BufferHooks.vertexBuffer = [](int32_t index, BufferVertexSource* source) {
        if (index != 3) return false;
        *source = s_source;
        return true;
    };
    // Three vertices of 4 bytes each cover the 12 bytes, and each byte equals its own offset, so a
    // copied byte tells where it came from.
    s_source = {kVertices, 3, false, true, true, 4};
    const Value vb = Ref(REFTYPE_VERTEX_BUFFER, 3);

    const Value whole = Call("buffer_create_from_vertex_buffer", {vb, R(BUFFER_FIXED), R(1)});
    ASSERT_EQ(RValue_Kind(whole.get()), VALUE_REF);
    EXPECT_EQ(Buffer_Get(Index(whole))->Size(), 12);
    EXPECT_EQ(Buffer_Get(Index(whole))->Data()[11], 11);

    // Asks for 5 vertices from vertex 2, but only that one is left: 4 bytes beginning at offset 8.
    const Value part = Call("buffer_create_from_vertex_buffer_ext", {vb, R(BUFFER_GROW), R(1), R(2), R(5)});
    ASSERT_EQ(RValue_Kind(part.get()), VALUE_REF);
    EXPECT_EQ(Buffer_Get(Index(part))->Size(), 4);  // the count cut to the vertices left
    EXPECT_EQ(Buffer_Get(Index(part))->Data()[0], 8);

    const Value grow = Create(0, BUFFER_GROW);
    // Vertex 1, bytes 4 to 7, goes to offset 2 of an empty grow buffer, which grows to 2 + 4 = 6.
    Call("buffer_copy_from_vertex_buffer", {vb, R(1), R(1), grow, R(2)});
    EXPECT_EQ(Buffer_Get(Index(grow))->Size(), 6);
    EXPECT_EQ(Buffer_Get(Index(grow))->Data()[2], 4);

    struct Case {
        const char* name;
        std::vector<Value> args;
        const char* error;
    };
    // The hook knows index 3 alone, so 4 and 0 are refused as missing. Start vertex 3 is one past
    // the last, and destination slot 30 is empty.
    const Case cases[] = {
        {"buffer_create_from_vertex_buffer",
         {Ref(REFTYPE_VERTEX_BUFFER, 4), R(0), R(1)},
         "buffer_create_from_vertex_buffer: Specified vertex buffer doesn't exist."},
        {"buffer_create_from_vertex_buffer",
         {vb, R(0), R(2048)},
         "buffer_create_from_vertex_buffer: Illegal alignment size"},
        {"buffer_create_from_vertex_buffer_ext",
         {vb, R(0), R(1), R(0), R(0)},
         "buffer_create_from_vertex_buffer_ext: Specified number of verts invalid."},
        {"buffer_create_from_vertex_buffer_ext",
         {vb, R(0), R(1), R(3), R(1)},
         "buffer_create_from_vertex_buffer_ext: Specified start vertex out of range."},
        {"buffer_copy_from_vertex_buffer",
         {vb, R(0), R(1), R(30), R(0)},
         "buffer_copy_from_vertex_buffer: Illegal Destination Buffer Index"},
        {"buffer_copy_from_vertex_buffer",
         {Ref(REFTYPE_VERTEX_BUFFER, 0), R(0), R(1), grow, R(0)},
         "buffer_copy_from_vertex_buffer: Illegal Vertex Buffer Index"},
    };
    for (const Case& c : cases) EXPECT_EQ(ErrorOf(c.name, c.args), c.error) << c.name;

    // From here each step changes the source so that one property refuses it: frozen, then no
    // vertices, then a format that is not valid.
    s_source.frozen = true;
    EXPECT_EQ(ErrorOf("buffer_create_from_vertex_buffer", {vb, R(0), R(1)}),
              "buffer_create_from_vertex_buffer: Can't create buffer from frozen vertex buffer.");
    s_source = {kVertices, 0, false, true, true, 4};
    EXPECT_EQ(ErrorOf("buffer_copy_from_vertex_buffer", {vb, R(0), R(1), grow, R(0)}),
              "buffer_copy_from_vertex_buffer: Can't copy from empty vertex buffer.");
    s_source = {kVertices, 3, false, true, false, 4};
    EXPECT_EQ(ErrorOf("buffer_create_from_vertex_buffer_ext", {vb, R(0), R(1), R(0), R(1)}),
              "buffer_create_from_vertex_buffer_ext: vertex format is invalid.");
}

}  // namespace buffer_table_test

// Typed buffer loops in MB/s beside memcpy of the same bytes: what a run of
// buffer_write / buffer_read calls costs per byte once the call itself is paid.
#include <benchmark/benchmark.h>

#include <cstring>
#include <type_traits>
#include <vector>

#include "runner/buffers/buffer.h"
#include "runner/core/memory/memory_manager.h"

namespace {

constexpr int32_t kBytes = 1 << 20;

// Writes the buffer full of one data type, then reads it all back.
template <typename Buffer>
void TypedLoop(benchmark::State& state, int32_t dataType, RValue value, int32_t width)
{
    MemoryManager::Init();
    Buffer buffer(kBytes, std::is_same_v<Buffer, Buffer_Fast> ? BUFFER_FAST : BUFFER_FIXED, 1);
    const int32_t count = kBytes / width;
    RValue out;
    RValue_InitReal(&out, 0);
    for (auto _ : state) {
        buffer.Seek(0, 0);
        for (int32_t i = 0; i < count; ++i) buffer.Write(dataType, &value);
        buffer.Seek(0, 0);
        for (int32_t i = 0; i < count; ++i) buffer.Read(dataType, &out);
        benchmark::DoNotOptimize(out);
    }
    RValue_Release(&out);
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(count) * width * 2);
}

void U8(benchmark::State& state)
{
    RValue value;
    RValue_InitReal(&value, 200);
    TypedLoop<Buffer_Standard>(state, BUFFER_U8, value, 1);
}

void U8Fast(benchmark::State& state)
{
    RValue value;
    RValue_InitReal(&value, 200);
    TypedLoop<Buffer_Fast>(state, BUFFER_U8, value, 1);
}

void U32(benchmark::State& state)
{
    RValue value;
    RValue_InitReal(&value, 123456789);
    TypedLoop<Buffer_Standard>(state, BUFFER_U32, value, 4);
}

void F64(benchmark::State& state)
{
    RValue value;
    RValue_InitReal(&value, 0.125);
    TypedLoop<Buffer_Standard>(state, BUFFER_F64, value, 8);
}

// "hello world" and its zero byte: 12 bytes a value; each read makes a string.
void String(benchmark::State& state)
{
    MemoryManager::Init();
    RValue value;
    RValue_InitString(&value, "hello world");
    TypedLoop<Buffer_Standard>(state, BUFFER_STRING, value, 12);
    RValue_Release(&value);
}

// The same megabyte moved by memcpy, in and out.
void Memcpy(benchmark::State& state)
{
    std::vector<uint8_t> buffer(kBytes);
    std::vector<uint8_t> other(kBytes, 7);
    for (auto _ : state) {
        std::memcpy(buffer.data(), other.data(), kBytes);
        benchmark::ClobberMemory();
        std::memcpy(other.data(), buffer.data(), kBytes);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(kBytes) * 2);
}

BENCHMARK(U8);
BENCHMARK(U8Fast);
BENCHMARK(U32);
BENCHMARK(F64);
BENCHMARK(String);
BENCHMARK(Memcpy);

}  // namespace

BENCHMARK_MAIN();

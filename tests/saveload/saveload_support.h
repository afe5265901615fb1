// What the asynchronous save, load and zip tests share: the file built-in
// fixture with an event log, buffers made from text, and steps run until
// the events come.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <thread>

#include "runner/buffers/buffer.h"
#include "runner/buffers/buffer_table.h"
#include "runner/core/job_manager.h"
#include "runner/core/value/value.h"
#include "runner/events/async_events.h"
#include "runner/saveload/async_save_load.h"
#include "tests/storage/file_builtins_support.h"
#include "tests/support/async_event_log.h"

namespace test_support {

class SaveLoadTest : public FileBuiltinTest {
protected:
    // A grow buffer holding the text; its index.
    static int32_t BufferOf(const std::string& text)
    {
        const int32_t index = Buffer_Create(0, BUFFER_GROW, 1);
        if (!text.empty())
            Buffer_Get(index)->CopyMemoryIn(reinterpret_cast<const uint8_t*>(text.data()),
                                            static_cast<int32_t>(text.size()), 0, static_cast<int32_t>(text.size()), 0,
                                            true, false, false);
        return index;
    }
    static std::string TextOf(int32_t index)
    {
        const IBuffer* buffer = Buffer_Get(index);
        if (buffer == nullptr) return "<none>";
        return std::string(reinterpret_cast<const char*>(buffer->Data()), static_cast<size_t>(buffer->UsedSize()));
    }
    static qwl::Value Buf(int32_t index)
    {
        qwl::Value value;
        RValue_InitRefTyped(value.get(), REFTYPE_BUFFER, index);
        return value;
    }
    static int32_t Users(int32_t index) { return Buffer_Get(index) != nullptr ? Buffer_Get(index)->asyncUsers : -99; }

    // Steps (the asynchronous phase, then the main thread's jobs) until the
    // log holds `count` events or a few seconds have passed.
    void StepUntil(size_t count)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (log.Seen().size() < count && std::chrono::steady_clock::now() < end) {
            AsyncEvent_ProcessRequests();
            if (g_pJobManager != nullptr) g_pJobManager->RunMainThreadJobs(1'000'000);
            if (log.Seen().size() < count) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    AsyncEventLog log;
};

}  // namespace test_support

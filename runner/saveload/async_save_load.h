// Asynchronous saves and loads of buffers: each call (or each group of calls
// between buffer_async_group_begin and buffer_async_group_end) becomes one
// request of the request list; the next asynchronous phase does its file
// work and raises the "Save-Load" event (Other 72) with its id and status.
// Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "runner/collections/async_queue.h"

class CInstance;
struct RValue;

constexpr int32_t ASYNC_SAVE_LOAD_EVENT = 72;

// One file of a request.
struct AsyncSaveLoadEntry {
    AsyncSaveLoadEntry* next = nullptr;
    int32_t buffer = -1;
    std::string fileName;
    std::vector<uint8_t> data;  // saves: the bytes taken at the call
    int32_t size = 0;           // loads: file bytes to copy, below 0 all
    int32_t offset = 0;
    void* userData = nullptr;
    bool skip = false;
};

// Frees the entry and every one after it.
void AsyncSaveLoadEntry_DeleteList(AsyncSaveLoadEntry* entries);

struct ASYNC_SAVE_LOAD_REQ_CONTEXT : HTTP_REQ_CONTEXT {
    ASYNC_SAVE_LOAD_REQ_CONTEXT(AsyncProcessCallback process, AsyncSaveLoadEntry* list, const char* group, bool save,
                                bool grouped);
    ~ASYNC_SAVE_LOAD_REQ_CONTEXT() override;

    AsyncSaveLoadEntry* entries = nullptr;
    std::string groupName;
    bool isSave = false;
    int32_t fileStatus = 1;  // 0 once any file failed
    int32_t error = 0;
    bool inGroup = false;
    bool groupNameEmpty = false;
    void* platformContext = nullptr;
};

// The save and load calls behind the built-ins (useGroup 1, no callback,
// user data, context or name) and the zip archives (useGroup 0, their own
// callback, which then also owns the release of the loads' buffer users).
// A request id, or -1 (inside an open group, and on errors).
int32_t AsyncSave_Add(int32_t buffer, const char* fileName, int32_t offset, int32_t size, AsyncProcessCallback process,
                      void* userData, void* platformContext, bool useGroup, const char* groupName);
int32_t AsyncLoad_Add(int32_t buffer, const char* fileName, int32_t offset, int32_t size, AsyncProcessCallback process,
                      void* userData, void* platformContext, bool useGroup, const char* groupName);
bool AsyncGroup_IsOpen();
// Makes and links the request; -1 (the entries freed and the loads' buffer
// users released) when a load group mixes bundle and save-area files.
int32_t AsyncSaveLoad_StartRequest(bool isSave, AsyncSaveLoadEntry* entries, const char* groupName, bool inGroup,
                                   AsyncProcessCallback process, void* platformContext, bool resetLists);
void AsyncSaveLoad_Perform(HTTP_REQ_CONTEXT* request);
int32_t AsyncSaveLoad_Complete(HTTP_REQ_CONTEXT* request, void* userData, int32_t* map);
// Takes one async user off the buffer, with the messages of an underflow or
// a missing buffer; false when the buffer is gone.
bool AsyncSaveLoad_ReleaseBuffer(int32_t buffer);

// Closes the group and drops the queued entries (a game restart, tests).
void AsyncGroup_Reset();
// The remembered "accountindex" option (-1 when unset).
int32_t AsyncGroup_AccountIndex();

void F_BufferSaveAsync(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_BufferLoadAsync(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_BufferAsyncGroupBegin(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_BufferAsyncGroupEnd(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_BufferAsyncGroupOption(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);

/*
 * Gives native extension modules a C-style way into the runner: ExtInterface_Fill writes the
 * address of one routine or datum into each named slot of a table, and modules call back through
 * those pointers. Some slots point straight at runner routines; others point at the small adapters
 * here, which settle the argument order, guard against wrong kinds or take the main lock. Three
 * pieces of state outlive a call: the texts kept for modules, one shared word and the HTTP hooks.
 * The hooks are looked up when a request is made, so they may be installed after a table was
 * filled.
 */
#include "runner/system/extension_interface.h"

#include <sys/stat.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <deque>
#include <string>
#include <utility>

#include "runner/assets/sprite_url_load.h"
#include "runner/buffers/buffer.h"
#include "runner/buffers/buffer_table.h"
#include "runner/collections/async_queue.h"
#include "runner/collections/ds_entry_points.h"
#include "runner/core/array/array_access.h"
#include "runner/core/array/array_thing.h"
#include "runner/core/array/indexed_access.h"
#include "runner/core/console.h"
#include "runner/core/error/error.h"
#include "runner/core/error/error_dialog.h"
#include "runner/core/mutex.h"
#include "runner/core/hash_map.h"
#include "runner/core/object/object_base.h"
#include "runner/core/object/plain_struct.h"
#include "runner/core/object/struct_building.h"
#include "runner/core/string/string_helpers.h"
#include "runner/core/timing.h"
#include "runner/core/value/conversions.h"
#include "runner/core/variable_names.h"
#include "runner/encoding/base64.h"
#include "runner/gamedata/game_data.h"
#include "runner/gamedata/save_area.h"
#include "runner/gfx/graphics_results.h"
#include "runner/script/argument_getters.h"
#include "runner/script/builtin_table.h"
#include "runner/script/code.h"
#include "runner/script/script_lookup.h"
#include "runner/storage/load_save.h"
#include "runner/storage/save_path.h"
#include "runner/system/extension_records.h"

// Starts with all hooks null through its member initializers; until they are set, the HTTP slots
// log the request and answer -1.
ExtensionHttpHooks g_ExtensionHttpHooks;

namespace extension_interface {

// Modules get this word's address, not its value, so everyone holding a table reads and writes the
// same 32 bits.
int32_t s_extensionWord = 0;
// Texts handed to modules stay valid for the rest of the run.
std::deque<std::string> s_texts;

void DebugPrint(const char* format, ...)
{
    char text[1024];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(text, sizeof(text), format, arguments);  // a longer text is cut
    va_end(arguments);
    // The finished text goes through "%s" so that a percent sign in it is not read as a new
    // format.
    g_DebugConsole->Output("%s", text);
}

void MainPrint(const char* format, ...)
{
    va_list arguments, again;
    va_start(arguments, format);
    // The measuring pass below uses up the first list, so the real formatting needs its own copy.
    va_copy(again, arguments);
    const int length = std::vsnprintf(nullptr, 0, format, arguments);
    va_end(arguments);
    // vsnprintf gives a negative length when formatting fails; then nothing is printed, but the
    // copied list is still ended below.
    if (length >= 0) {
        // The length leaves out the terminating zero: a text of 5 characters needs a block of 6
        // bytes.
        auto* block = static_cast<char*>(Code_Alloc(static_cast<uint64_t>(length) + 1));
        std::vsnprintf(block, static_cast<size_t>(length) + 1, format, again);
        g_OutputConsole->Output("%s", block);
        Code_Free(block);
    }
    va_end(again);
}

void ShowError(const char* format, ...)
{
    char text[1024];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(text, sizeof(text), format, arguments);
    va_end(arguments);
    Error_ShowText(text);
}

double ToDouble(RValue* value) { return RValue_Kind(value) == VALUE_REAL ? value->real : RValue_ToReal(value); }
uint32_t Kind(RValue* value) { return RValue_Kind(value); }
int32_t Clear(RValue* value)
{
    // Must run first, while the kind still tells what the value holds; the lines below wipe that.
    RValue_Release(value);
    value->v64 = 0;
    value->flags = 0;
    value->kind = VALUE_UNDEFINED;
    return 0;
}
void Assign(RValue* destination, const RValue* source) { RValue_Assign(destination, source); }

// Builds the array aside and replaces result only once it is full. A count of zero or less gives
// an empty array and never reads reals.
void RealArray(RValue* result, int32_t count, const double* reals)
{
    RValue array;
    array.arr = Array_Create();
    array.flags = 0;
    array.kind = VALUE_ARRAY;
    // Takes the highest index, not a length: a count of 3 grows the array to include index 2, so
    // the loop finds elements 0 to 2 in place.
    if (count > 0) Array_GrowToInclude(array.arr, count - 1);
    for (int32_t i = 0; i < count; ++i) RValue_InitReal(RefArray_Element(array.arr, i), reals[i]);
    RValue_Release(result);
    *result = array;
}

// The module owns the mutex and must give it back to MutexDestroy, since it was made with new on
// the runner's side.
Mutex* MutexCreate(const char* name) { return new Mutex(name); }
void MutexDestroy(Mutex* mutex) { delete mutex; }
// Not named MutexLock like its neighbours would suggest: a function of that name in this namespace
// would hide the lock guard class used just below.
bool LockMutex(Mutex* mutex) { return mutex->Lock(); }
void MutexUnlock(Mutex* mutex) { mutex->Unlock(); }

// Hands the caller a copy of the used bytes, to be released with the table's free slot, which
// matches Code_Alloc. An unknown index gives false and leaves both outputs untouched; an empty
// buffer gives true with a null block and size 0.
bool BufferReadOut(int32_t index, void** block, uint64_t* size)
{
    // Held until return, so that finding the buffer, measuring it and copying it form one step for
    // other holders of the main lock.
    MutexLock hold(*Runner_MainLock());
    IBuffer* buffer = Buffer_Get(index);
    if (buffer == nullptr) return false;
    const int32_t used = buffer->UsedSize();
    *block = nullptr;
    *size = 0;
    if (used > 0) {
        *block = Code_Alloc(static_cast<uint64_t>(used));
        std::memcpy(*block, buffer->Data(), static_cast<size_t>(used));
        *size = static_cast<uint64_t>(used);
    }
    return true;
}

// Answers -1 when the index names no buffer, otherwise whatever the copy reports.
int32_t BufferWriteIn(int32_t index, int32_t offset, const uint8_t* bytes, int32_t size, bool grow, bool wrap)
{
    MutexLock hold(*Runner_MainLock());
    IBuffer* buffer = Buffer_Get(index);
    if (buffer == nullptr) return -1;
    return buffer->CopyMemoryIn(bytes, size, 0, size, offset, grow, wrap, false);
}

bool BundlePath(char* out, size_t capacity, const char* name) { return LoadSave_ResolveBundlePath(out, capacity, name); }
bool SavePath(char* out, size_t capacity, const char* name) { return LoadSave_ResolveSavePath(out, capacity, name); }

bool Base64Encode(const void* bytes, int64_t length, char* out, int64_t capacity)
{
    // Asks for one group of four more than the encoded text, which leaves room for a terminator.
    // Ten bytes make (10 + 2) / 3 = 4 groups, so a capacity of 20 passes (20 / 4 - 1 = 4) and 19
    // is refused (4 - 1 = 3), although the text itself takes 16.
    if (capacity < 4 || capacity / 4 - 1 < (length + 2) / 3) return false;
    Base64_EncodeBytes(bytes, length, out, capacity);
    return true;
}

// The four grants look before they add, so granting the same path again does not lengthen the
// list. Folders are tested as a directory prefix and files as a match; the last argument of
// PathList_Add marks a folder.
void GrantFolderRead(const char* path)
{
    if (!PathList_HasDirPrefix(PathList::Read, path)) PathList_Add(PathList::Read, path, true);
}
void GrantFileRead(const char* path)
{
    if (!PathList_Matches(PathList::Read, path)) PathList_Add(PathList::Read, path, false);
}
void GrantFolderWrite(const char* path)
{
    if (!PathList_HasDirPrefix(PathList::Write, path)) PathList_Add(PathList::Write, path, true);
}
void GrantFileWrite(const char* path)
{
    if (!PathList_Matches(PathList::Write, path)) PathList_Add(PathList::Write, path, false);
}
bool MayReadFolder(const char* path) { return PathList_HasDirPrefix(PathList::Read, path); }
bool MayWrite(const char* path) { return PathList_Matches(PathList::Write, path); }
// Adds without looking first, unlike the grants above; the module says whether the path is a
// folder.
void AddReadPath(const char* path, bool folder) { PathList_Add(PathList::Read, path, folder); }
bool FolderExists(const char* path)
{
    struct stat info {};
    // The null test must precede stat. Because stat follows symbolic links, a link to a folder
    // counts as a folder.
    return path != nullptr && stat(path, &info) == 0 && S_ISDIR(info.st_mode);
}

void StructCreate(RValue* result)
{
    // Whatever result held is let go before the new struct is written over it.
    RValue_Release(result);
    RValue_SetNewStruct(result);
    Struct_InitObject(result);
}
// The gate for the struct routines below: any kind but an object gives null, which turns the
// setters into silent no-ops and makes Member answer null.
OVObjectBase* Object(RValue* value) { return RValue_Kind(value) == VALUE_OBJECT ? value->obj : nullptr; }
void SetBool(RValue* s, const char* name, bool flag)
{
    if (OVObjectBase* o = Object(s)) OVObjectBase_SetMemberBool(o, name, flag, 0);
}
void SetReal(RValue* s, const char* name, double real)
{
    if (OVObjectBase* o = Object(s)) OVObjectBase_SetMemberReal(o, name, real, 0);
}
void SetInt32(RValue* s, const char* name, int32_t integer)
{
    if (OVObjectBase* o = Object(s)) OVObjectBase_SetMemberInt(o, name, integer, 0);
}
void SetInt64(RValue* s, const char* name, int64_t integer)
{
    if (OVObjectBase* o = Object(s)) OVObjectBase_SetMemberInt64(o, name, integer, 0);
}
void SetValue(RValue* s, const char* name, const RValue* value)
{
    if (OVObjectBase* o = Object(s)) OVObjectBase_SetMemberValue(o, name, value, 0);
}
void SetText(RValue* s, const char* name, const char* text)
{
    if (OVObjectBase* o = Object(s)) OVObjectBase_SetMemberString(o, name, text, 0);
}
RValue* Member(RValue* s, const char* name)
{
    OVObjectBase* o = Object(s);
    return o != nullptr ? OVObjectBase_FindMember(o, name) : nullptr;
}

// On entry count is the room in names; on return it is the number written, while the return value
// is the full number of members. A struct of 5 with room for 3 writes 3 names, sets count to 3 and
// returns 5, so a caller can ask with a count of 0, then come back with enough room.
int32_t MemberNames(RValue* s, const char** names, int32_t* count)
{
    OVObjectBase* o = Object(s);
    if (o == nullptr || o->m_pVariables == nullptr) {
        *count = 0;
        return 0;
    }
    int32_t written = 0;
    o->m_pVariables->ForEach([&](int32_t id, RValue*) {
        // The walk goes on when names is full, but writes nothing more.
        if (written < *count) names[written++] = Variable_NameById(o, id);
    });
    *count = written;
    return o->m_pVariables->Count();
}

// Gives a pointer into args itself, not a copy, or null after showing an error. The caller must
// know that args[index] exists, as no count is passed in.
RValue* StructArgument(RValue* args, int32_t index)
{
    if (RValue_Kind(&args[index]) == VALUE_OBJECT) return &args[index];
    // Indexes count from 0 but the message counts from 1: index 0 is reported as argument 1.
    ShowError("%s argument %d incorrect type (%s) expecting a struct (object)", Builtin_CurrentName(g_pCurrentBuiltin),
              index + 1, RValue_KindName(&args[index]));
    return nullptr;
}

// Null for an index without a buffer, so a module must check before passing the pointer to the two
// routines below, which use it directly.
IBuffer* BufferGet(int32_t index) { return Buffer_Get(index); }
int32_t BufferPosition(IBuffer* buffer) { return buffer->Position(); }
uint8_t* BufferData(IBuffer* buffer) { return buffer->Data(); }
int32_t ArrayLength(const RValue* value) { return Graphics_ArrayLength(value); }
const char* SaveAreaRoot() { return Runner_GetSaveAreaRoot(); }
bool SaveFileExists(const char* name) { return LoadSave_SaveFileExists(name); }
bool BundleFileExists(const char* name) { return LoadSave_BundleFileExists(name); }
bool BuiltinFind(const char* name, int32_t* id) { return Builtin_Find(name, id); }
// Read whenever a module asks, not copied when the table is filled.
bool HeaderFlag() { return g_GameHeader.extensionFlag; }

int32_t HttpUnavailable(const char* url)
{
    // A null address is printed as an empty text, because "%s" needs a real pointer.
    g_DebugConsole->Output("Extension HTTP request to \"%s\" not made: no HTTP service\n", url != nullptr ? url : "");
    return -1;
}

int32_t HttpGet(const char* url, ExtensionHttpCompletion completion, ExtensionHttpCleanup cleanup, void* user)
{
    // The slot holds this adapter rather than the hook, so a table filled before the hook was set
    // still reaches it afterwards.
    if (g_ExtensionHttpHooks.get == nullptr) return HttpUnavailable(url);
    return g_ExtensionHttpHooks.get(url, completion, cleanup, user);
}

int32_t HttpPost(const char* url, const char* body, ExtensionHttpCompletion completion, ExtensionHttpCleanup cleanup,
                 void* user)
{
    if (g_ExtensionHttpHooks.post == nullptr) return HttpUnavailable(url);
    return g_ExtensionHttpHooks.post(url, body, completion, cleanup, user);
}

// The module's order puts the body's length last.
int32_t HttpRequest(const char* url, const char* method, const char* headers, const uint8_t* body,
                    ExtensionHttpCompletion completion, ExtensionHttpCleanup cleanup, void* user, int32_t bodyLength)
{
    if (g_ExtensionHttpHooks.request == nullptr) return HttpUnavailable(url);
    // The length moves from last place to just after the body, as the hook expects it. The closing
    // false is the hook's noCookies, for which the slot has no argument.
    return g_ExtensionHttpHooks.request(url, method, headers, body, bodyLength, completion, cleanup, user, false);
}

// Returns a pointer that stays good while more texts are added: a deque does not move its elements
// when one is pushed at the end. A vector could move the strings, and short ones keep their
// characters inside the string object.
const char* Keep(std::string text)
{
    s_texts.push_back(std::move(text));
    return s_texts.back().c_str();
}

// The text a module gets for an option or a version: the value as an
// argument's text reads.
std::string ValueText(const RValue* value) { return Arg_GetString(value, 0); }

// Copies the bits of a function pointer into the void* form that the slots use, which relies on
// both having the same size. T is deduced from the argument, so an overloaded routine cannot be
// passed without first choosing one overload.
template <typename T>
void* Address(T routine)
{
    void* address = nullptr;
    std::memcpy(&address, &routine, sizeof(address));
    return address;
}

}  // namespace extension_interface

// The result is untyped in the interface but must point to a live, initialized RValue. The package
// index goes on unchecked, so an unknown extension is left to the option lookup.
void ExtInterface_GetOptionValue(void* result, const char* extension, const char* option)
{
    Extension_GetOptionValue(Extension_FindPackage(extension), option, static_cast<RValue*>(result));
}

const char* ExtInterface_GetOptionText(const char* extension, const char* option)
{
    RValue value;
    // Gives the value a valid state up front, so the release below is sound even when the lookup
    // writes nothing.
    RValue_InitUndefined(&value);
    ExtInterface_GetOptionValue(&value, extension, option);
    // The text is copied before the value is released, since it may belong to the value. Each call
    // keeps its own copy, even for an option asked for before.
    const char* text = extension_interface::Keep(extension_interface::ValueText(&value));
    RValue_Release(&value);
    return text;
}

double ExtInterface_GetOptionReal(const char* extension, const char* option)
{
    RValue value;
    RValue_InitUndefined(&value);
    ExtInterface_GetOptionValue(&value, extension, option);
    double real = 0.0;
    // A text option has no number: it gives 0.
    if (RValue_Kind(&value) == VALUE_REAL) real = value.real;
    // Any nonzero bool becomes exactly 1.0. Kinds other than real and bool have no branch and
    // leave the 0.0 set above.
    if (RValue_Kind(&value) == VALUE_BOOL) real = value.v64 != 0 ? 1.0 : 0.0;
    RValue_Release(&value);
    return real;
}

// Follows the same path as the option text: look up, keep a copy, release the value. The module
// must not free the pointer.
const char* ExtInterface_GetVersionText(const char* extension)
{
    RValue value;
    RValue_InitUndefined(&value);
    Extension_GetVersion(Extension_FindPackage(extension), &value);
    const char* text = extension_interface::Keep(extension_interface::ValueText(&value));
    RValue_Release(&value);
    return text;
}

// Every pointer that the option and version texts gave out dangles after this, so call it only
// when no module will read one again.
void ExtInterface_ReleaseTexts() { extension_interface::s_texts.clear(); }

// Overwrites the whole table, whatever it held. The slots are assigned by member name, so their
// positions come from the struct alone; reordering its members would break modules already built.
void ExtInterface_Fill(OVRunnerInterface* table)
{
    using namespace extension_interface;
    // Treats the struct as a plain row of 100 pointers, which its size assertion of 800 bytes
    // backs up.
    void** slots = reinterpret_cast<void**>(table);
    for (int slot = 0; slot < 100; ++slot) slots[slot] = nullptr;
    OVRunnerInterface& t = *table;
    t.debugPrint = Address(&DebugPrint);
    t.mainPrint = Address(&MainPrint);
    t.showMessage = Address(&Win_ShowMessage);
    t.errorShow = Address(&ShowError);
    t.alloc = Address(&Code_Alloc);
    t.realloc = Address(&Code_Realloc);
    t.free = Address(&Code_Free);
    t.duplicateString = Address(&String_Duplicate);
    t.argBool = Address(&Arg_GetBool);
    t.argFloat = Address(&Arg_GetFloat);
    t.argReal = Address(&Arg_GetReal);
    t.argInt32 = Address(&Arg_GetInt32);
    t.argUInt32 = Address(&Arg_GetUInt32);
    t.argInt64 = Address(&Arg_GetInt64);
    t.argPtr = Address(&Arg_GetPtr);
    t.argPtrOrNumber = Address(&Arg_GetPtrOrNumber);
    t.argString = Address(&Arg_GetString);
    t.valueToBool = Address(&RValue_ToBool);
    t.valueToReal = Address(&ToDouble);
    t.valueToPtr = Address(&RValue_ToPtr);
    t.valueToInt64 = Address(&RValue_ToInt64);
    t.valueToInt32 = Address(&RValue_ToInt32);
    t.valueHash = Address(&RValue_ToHash32);
    t.valueSetIndexed = Address(&Value_SetIndexed);
    t.valueGetIndexed = Address(&Value_GetIndexed);
    t.valueAssign = Address(&Assign);
    t.valueKind = Address(&Kind);
    t.valueClear = Address(&Clear);
    t.valueSetString = Address(&RValue_SetString);
    t.valueRealArray = Address(&RealArray);
    t.scriptFindId = Address(&Script_FindIdByName);
    // Keeps its place so that the next slot stays at offset 32 * 8 = 256.
    t.reserved31 = nullptr;
    t.builtinFind = Address(&BuiltinFind);
    t.httpGet = Address(&HttpGet);
    t.httpPost = Address(&HttpPost);
    t.httpRequest = Address(&HttpRequest);
    t.spriteLoadCompletion = Address(&Sprite_OnURLImageLoaded);
    t.spriteLoadCleanup = Address(&Sprite_FreeLoadRecord);
    t.spriteLoadRecord = Address(&Sprite_ReserveForLoad);
    t.timeUS = Address(&Timing_GetTimeUS);
    t.timeWait = Address(&Timing_Wait);
    t.mutexCreate = Address(&MutexCreate);
    t.mutexDestroy = Address(&MutexDestroy);
    // The slot's routine is the adapter called LockMutex; the name MutexLock means the guard
    // class.
    t.mutexLock = Address(&LockMutex);
    t.mutexUnlock = Address(&MutexUnlock);
    t.asyncEventPost = Address(&AsyncEvent_Post);
    t.asyncEventPostWithBuffer = Address(&AsyncEvent_PostWithBuffer);
    t.mapCreateFromPairs = Address(&DsMap_CreateFromPairs);
    t.mapAddDouble = Address(&DsMap_AddDouble);
    t.mapAddString = Address(&DsMap_AddString);
    t.mapAddInt64 = Address(&DsMap_AddInt64);
    t.bufferReadOut = Address(&BufferReadOut);
    t.bufferWriteIn = Address(&BufferWriteIn);
    t.bufferCreate = Address(&Buffer_Create);
    // A data address, so it does not go through Address; a module reads or writes through it
    // rather than calling it.
    t.extensionWord = &s_extensionWord;
    // The call happens here, during filling: the slot gets the counter pointer it returns, not the
    // address of the routine.
    t.asyncRequestId = AsyncRequest_NextIdCounter();
    t.listCreate = Address(&DsList_Create);
    t.mapAddList = Address(&DsMap_AddList);
    t.listAddMap = Address(&DsList_AddMap);
    t.mapClear = Address(&DsMap_Clear);
    t.listClear = Address(&DsList_Clear);
    t.bundleFileExists = Address(&BundleFileExists);
    t.bundlePath = Address(&BundlePath);
    t.saveFileExists = Address(&SaveFileExists);
    t.savePath = Address(&SavePath);
    t.base64Encode = Address(&Base64Encode);
    t.listAddInt64 = Address(&DsList_AddInt64);
    t.grantFolderRead = Address(&GrantFolderRead);
    t.grantFileRead = Address(&GrantFileRead);
    t.grantFolderWrite = Address(&GrantFolderWrite);
    t.grantFileWrite = Address(&GrantFileWrite);
    t.valueKindName = Address(&RValue_KindName);
    t.mapAddBool = Address(&DsMap_AddBoolChecked);
    t.mapAddValue = Address(&DsMap_AddValue);
    t.mapDestroy = Address(&DsMap_DestroyIndex);
    t.structCreate = Address(&StructCreate);
    t.structSetBool = Address(&SetBool);
    t.structSetReal = Address(&SetReal);
    t.structSetInt32 = Address(&SetInt32);
    t.structSetValue = Address(&SetValue);
    t.structSetText = Address(&SetText);
    t.mayReadFolder = Address(&MayReadFolder);
    t.mayWrite = Address(&MayWrite);
    t.addReadPath = Address(&AddReadPath);
    t.folderExists = Address(&FolderExists);
    t.bufferGet = Address(&BufferGet);
    t.bufferPosition = Address(&BufferPosition);
    t.bufferData = Address(&BufferData);
    t.saveAreaRoot = Address(&SaveAreaRoot);
    // The same routine as slot 78, placed again in slot 89; both must stay filled, as a module may
    // use either.
    t.structSetInt32Again = Address(&SetInt32);
    t.structSetInt64 = Address(&SetInt64);
    t.structMember = Address(&Member);
    t.structMemberNames = Address(&MemberNames);
    t.structArgument = Address(&StructArgument);
    t.optionValue = Address(&ExtInterface_GetOptionValue);
    t.optionText = Address(&ExtInterface_GetOptionText);
    t.optionReal = Address(&ExtInterface_GetOptionReal);
    t.headerFlag = Address(&HeaderFlag);
    t.arrayLength = Address(&ArrayLength);
    // The last slot, number 99 at offset 792; a slot added after it would need the size assertion
    // and the clearing loop changed too.
    t.versionText = Address(&ExtInterface_GetVersionText);
}

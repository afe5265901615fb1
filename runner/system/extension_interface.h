// The table of runner routines handed to a native extension module when it
// is bound: 100 slots of 8 bytes in a fixed order, a binary contract with
// modules built on their own. Slot 31 is null; slots 54 and 55 hold data
// addresses; every other slot holds a routine (see extension_interface.cpp).
#pragma once

#include <cstddef>
#include <cstdint>

struct OVRunnerInterface {
    void* debugPrint;
    void* mainPrint;
    void* showMessage;
    void* errorShow;
    void* alloc;
    void* realloc;
    void* free;
    void* duplicateString;
    void* argBool;
    void* argFloat;
    void* argReal;
    void* argInt32;
    void* argUInt32;
    void* argInt64;
    void* argPtr;
    void* argPtrOrNumber;
    void* argString;
    void* valueToBool;
    void* valueToReal;
    void* valueToPtr;
    void* valueToInt64;
    void* valueToInt32;
    void* valueHash;
    void* valueSetIndexed;
    void* valueGetIndexed;
    void* valueAssign;
    void* valueKind;
    void* valueClear;
    void* valueSetString;
    void* valueRealArray;
    void* scriptFindId;
    void* reserved31;
    void* builtinFind;
    void* httpGet;
    void* httpPost;
    void* httpRequest;
    void* spriteLoadCompletion;
    void* spriteLoadCleanup;
    void* spriteLoadRecord;
    void* timeUS;
    void* timeWait;
    void* mutexCreate;
    void* mutexDestroy;
    void* mutexLock;
    void* mutexUnlock;
    void* asyncEventPost;
    void* asyncEventPostWithBuffer;
    void* mapCreateFromPairs;
    void* mapAddDouble;
    void* mapAddString;
    void* mapAddInt64;
    void* bufferReadOut;
    void* bufferWriteIn;
    void* bufferCreate;
    void* extensionWord;
    void* asyncRequestId;
    void* listCreate;
    void* mapAddList;
    void* listAddMap;
    void* mapClear;
    void* listClear;
    void* bundleFileExists;
    void* bundlePath;
    void* saveFileExists;
    void* savePath;
    void* base64Encode;
    void* listAddInt64;
    void* grantFolderRead;
    void* grantFileRead;
    void* grantFolderWrite;
    void* grantFileWrite;
    void* valueKindName;
    void* mapAddBool;
    void* mapAddValue;
    void* mapDestroy;
    void* structCreate;
    void* structSetBool;
    void* structSetReal;
    void* structSetInt32;
    void* structSetValue;
    void* structSetText;
    void* mayReadFolder;
    void* mayWrite;
    void* addReadPath;
    void* folderExists;
    void* bufferGet;
    void* bufferPosition;
    void* bufferData;
    void* saveAreaRoot;
    void* structSetInt32Again;
    void* structSetInt64;
    void* structMember;
    void* structMemberNames;
    void* structArgument;
    void* optionValue;
    void* optionText;
    void* optionReal;
    void* headerFlag;
    void* arrayLength;
    void* versionText;
};

static_assert(sizeof(OVRunnerInterface) == 800, "100 slots of 8 bytes");
static_assert(offsetof(OVRunnerInterface, debugPrint) == 0);
static_assert(offsetof(OVRunnerInterface, mainPrint) == 8);
static_assert(offsetof(OVRunnerInterface, errorShow) == 24);
static_assert(offsetof(OVRunnerInterface, alloc) == 32);
static_assert(offsetof(OVRunnerInterface, argString) == 128);
static_assert(offsetof(OVRunnerInterface, valueSetString) == 224);
static_assert(offsetof(OVRunnerInterface, reserved31) == 248);
static_assert(offsetof(OVRunnerInterface, builtinFind) == 256);
static_assert(offsetof(OVRunnerInterface, httpGet) == 264);
static_assert(offsetof(OVRunnerInterface, asyncEventPost) == 360);
static_assert(offsetof(OVRunnerInterface, bufferReadOut) == 408);
static_assert(offsetof(OVRunnerInterface, bufferWriteIn) == 416);
static_assert(offsetof(OVRunnerInterface, extensionWord) == 432);
static_assert(offsetof(OVRunnerInterface, asyncRequestId) == 440);
static_assert(offsetof(OVRunnerInterface, base64Encode) == 520);
static_assert(offsetof(OVRunnerInterface, structCreate) == 600);
static_assert(offsetof(OVRunnerInterface, structMemberNames) == 736);
static_assert(offsetof(OVRunnerInterface, optionValue) == 752);
static_assert(offsetof(OVRunnerInterface, optionReal) == 768);
static_assert(offsetof(OVRunnerInterface, versionText) == 792);

// The HTTP requests the table hands out belong to a subsystem this one cannot
// call; filled at start-up. Each answers the request's id, or -1 when none
// was made. While one is null its slot reports that and answers -1.
struct HTTP_REQ_CONTEXT;
using ExtensionHttpCompletion = int32_t (*)(HTTP_REQ_CONTEXT* request, void* userData, int32_t* map);
using ExtensionHttpCleanup = void (*)(HTTP_REQ_CONTEXT* request);
struct ExtensionHttpHooks {
    int32_t (*get)(const char* url, ExtensionHttpCompletion completion, ExtensionHttpCleanup cleanup,
                   void* userData) = nullptr;
    int32_t (*post)(const char* url, const char* bodyText, ExtensionHttpCompletion completion,
                    ExtensionHttpCleanup cleanup, void* userData) = nullptr;
    int32_t (*request)(const char* url, const char* method, const char* headers, const uint8_t* body,
                       int32_t bodyLength, ExtensionHttpCompletion completion, ExtensionHttpCleanup cleanup,
                       void* userData, bool noCookies) = nullptr;
};
extern ExtensionHttpHooks g_ExtensionHttpHooks;

// Fills every slot (the table lives on the caller's stack for one entry call).
void ExtInterface_Fill(OVRunnerInterface* table);
void ExtInterface_GetOptionValue(void* result, const char* extension, const char* option);
const char* ExtInterface_GetOptionText(const char* extension, const char* option);
double ExtInterface_GetOptionReal(const char* extension, const char* option);
const char* ExtInterface_GetVersionText(const char* extension);
// Forgets the texts handed out above (tests, game change).
void ExtInterface_ReleaseTexts();

/*
 * Fills a table of OpenGL function pointers by asking SDL for each name, in two stages. The
 * required functions come first, and the first one absent ends the load with its name. The two
 * optional ones follow, fetched only if the context's version or its extension list promises them.
 * The second stage calls through pointers the first has just loaded, so the order cannot be
 * swapped, and a GL context must be current throughout.
 */
#include "platform/graphics/gl_functions.h"

#include <SDL.h>

bool GLFunctions_Load(GLFunctions* gl, const char** missing)
{
    *missing = nullptr;
// The return inside the macro leaves GLFunctions_Load itself. Entries after the missing one, and
// the optional pair, are then not written, so the table must not be used after a false result.
#define CORVELLAN_GL_LOAD(type, name)                                        \
    gl->name = reinterpret_cast<type>(SDL_GL_GetProcAddress(#name));         \
    if (gl->name == nullptr) {                                               \
        *missing = #name;                                                    \
        return false;                                                        \
    }
    CORVELLAN_GL_FUNCTIONS(CORVELLAN_GL_LOAD)
#undef CORVELLAN_GL_LOAD
    // A driver may hand out a pointer for a name it does not support, so the
    // version or extension decides, not the pointer.
    gl->glClipControl = nullptr;
    // Cleared before the checks so that null reliably means "not supported", even in a table that
    // held other values earlier.
    gl->glBufferStorage = nullptr;
    GLint major = 0;
    GLint minor = 0;
    gl->glGetIntegerv(GL_MAJOR_VERSION, &major);
    gl->glGetIntegerv(GL_MINOR_VERSION, &minor);
    // On a 4.4 context this is false while the next test is true, so the extension scan below
    // still runs for clip control alone.
    bool clipControl = major > 4 || (major == 4 && minor >= 5);
    bool bufferStorage = major > 4 || (major == 4 && minor >= 4);
    GLint extensions = 0;
    gl->glGetIntegerv(GL_NUM_EXTENSIONS, &extensions);
    // Core profiles dropped the single extension string, so the names are read one by one. The
    // scan is skipped when the version already settles both, and stops early once both are found.
    for (GLint i = 0; i < extensions && !(clipControl && bufferStorage); ++i) {
        const auto* name = reinterpret_cast<const char*>(gl->glGetStringi(GL_EXTENSIONS, static_cast<GLuint>(i)));
        if (name == nullptr) continue;
        // The OR keeps a yes given by the version or an earlier name, which a plain assignment
        // would overwrite on the next pass. The whole name is compared, so a longer name with the
        // same start does not count.
        clipControl = clipControl || SDL_strcmp(name, "GL_ARB_clip_control") == 0;
        bufferStorage = bufferStorage || SDL_strcmp(name, "GL_ARB_buffer_storage") == 0;
    }
    // The ARB extension uses the same function name as core, without a suffix, so one lookup
    // serves both cases.
    if (clipControl)
        gl->glClipControl = reinterpret_cast<PFNGLCLIPCONTROLPROC>(SDL_GL_GetProcAddress("glClipControl"));
    if (bufferStorage)
        gl->glBufferStorage = reinterpret_cast<PFNGLBUFFERSTORAGEPROC>(SDL_GL_GetProcAddress("glBufferStorage"));
    // Missing optional functions do not fail the load; *missing is still null here.
    return true;
}

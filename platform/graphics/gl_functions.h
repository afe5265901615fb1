// The OpenGL 3.3 core entry points the device uses, loaded through SDL from
// the context's own driver. Only the GL device's files include this.
#pragma once

#include <GL/glcorearb.h>

// X(type, name) for every function the device calls; glClipControl (core 4.5
// or ARB_clip_control) and glBufferStorage (core 4.4 or ARB_buffer_storage)
// are optional and may stay null.
#define CORVELLAN_GL_FUNCTIONS(X)                                                  \
    X(PFNGLGETSTRINGPROC, glGetString)                                             \
    X(PFNGLGETSTRINGIPROC, glGetStringi)                                           \
    X(PFNGLGETINTEGERVPROC, glGetIntegerv)                                         \
    X(PFNGLGETERRORPROC, glGetError)                                               \
    X(PFNGLENABLEPROC, glEnable)                                                   \
    X(PFNGLDISABLEPROC, glDisable)                                                 \
    X(PFNGLVIEWPORTPROC, glViewport)                                               \
    X(PFNGLDEPTHRANGEPROC, glDepthRange)                                           \
    X(PFNGLSCISSORPROC, glScissor)                                                 \
    X(PFNGLCLEARCOLORPROC, glClearColor)                                           \
    X(PFNGLCLEARDEPTHPROC, glClearDepth)                                           \
    X(PFNGLCLEARSTENCILPROC, glClearStencil)                                       \
    X(PFNGLCLEARPROC, glClear)                                                     \
    X(PFNGLCOLORMASKPROC, glColorMask)                                             \
    X(PFNGLDEPTHMASKPROC, glDepthMask)                                             \
    X(PFNGLSTENCILMASKPROC, glStencilMask)                                         \
    X(PFNGLBLENDFUNCSEPARATEPROC, glBlendFuncSeparate)                             \
    X(PFNGLBLENDEQUATIONPROC, glBlendEquation)                                     \
    X(PFNGLBLENDCOLORPROC, glBlendColor)                                           \
    X(PFNGLDEPTHFUNCPROC, glDepthFunc)                                             \
    X(PFNGLSTENCILFUNCPROC, glStencilFunc)                                         \
    X(PFNGLSTENCILOPPROC, glStencilOp)                                             \
    X(PFNGLCULLFACEPROC, glCullFace)                                               \
    X(PFNGLFRONTFACEPROC, glFrontFace)                                             \
    X(PFNGLPOLYGONMODEPROC, glPolygonMode)                                         \
    X(PFNGLPIXELSTOREIPROC, glPixelStorei)                                         \
    X(PFNGLREADPIXELSPROC, glReadPixels)                                           \
    X(PFNGLREADBUFFERPROC, glReadBuffer)                                           \
    X(PFNGLGETFRAMEBUFFERATTACHMENTPARAMETERIVPROC, glGetFramebufferAttachmentParameteriv) \
    X(PFNGLFLUSHPROC, glFlush)                                                     \
    X(PFNGLFENCESYNCPROC, glFenceSync)                                             \
    X(PFNGLCLIENTWAITSYNCPROC, glClientWaitSync)                                   \
    X(PFNGLDELETESYNCPROC, glDeleteSync)                                           \
    X(PFNGLGENTEXTURESPROC, glGenTextures)                                         \
    X(PFNGLDELETETEXTURESPROC, glDeleteTextures)                                   \
    X(PFNGLBINDTEXTUREPROC, glBindTexture)                                         \
    X(PFNGLACTIVETEXTUREPROC, glActiveTexture)                                     \
    X(PFNGLTEXIMAGE2DPROC, glTexImage2D)                                           \
    X(PFNGLTEXSUBIMAGE2DPROC, glTexSubImage2D)                                     \
    X(PFNGLCOMPRESSEDTEXIMAGE2DPROC, glCompressedTexImage2D)                       \
    X(PFNGLCOMPRESSEDTEXSUBIMAGE2DPROC, glCompressedTexSubImage2D)                 \
    X(PFNGLGETCOMPRESSEDTEXIMAGEPROC, glGetCompressedTexImage)                     \
    X(PFNGLTEXIMAGE2DMULTISAMPLEPROC, glTexImage2DMultisample)                     \
    X(PFNGLTEXPARAMETERIPROC, glTexParameteri)                                     \
    X(PFNGLTEXPARAMETERIVPROC, glTexParameteriv)                                   \
    X(PFNGLGENSAMPLERSPROC, glGenSamplers)                                         \
    X(PFNGLDELETESAMPLERSPROC, glDeleteSamplers)                                   \
    X(PFNGLBINDSAMPLERPROC, glBindSampler)                                         \
    X(PFNGLSAMPLERPARAMETERIPROC, glSamplerParameteri)                             \
    X(PFNGLSAMPLERPARAMETERFPROC, glSamplerParameterf)                             \
    X(PFNGLGENFRAMEBUFFERSPROC, glGenFramebuffers)                                 \
    X(PFNGLDELETEFRAMEBUFFERSPROC, glDeleteFramebuffers)                           \
    X(PFNGLBINDFRAMEBUFFERPROC, glBindFramebuffer)                                 \
    X(PFNGLFRAMEBUFFERTEXTURE2DPROC, glFramebufferTexture2D)                       \
    X(PFNGLFRAMEBUFFERRENDERBUFFERPROC, glFramebufferRenderbuffer)                 \
    X(PFNGLCHECKFRAMEBUFFERSTATUSPROC, glCheckFramebufferStatus)                   \
    X(PFNGLDRAWBUFFERSPROC, glDrawBuffers)                                         \
    X(PFNGLBLITFRAMEBUFFERPROC, glBlitFramebuffer)                                 \
    X(PFNGLGENRENDERBUFFERSPROC, glGenRenderbuffers)                               \
    X(PFNGLDELETERENDERBUFFERSPROC, glDeleteRenderbuffers)                         \
    X(PFNGLBINDRENDERBUFFERPROC, glBindRenderbuffer)                               \
    X(PFNGLRENDERBUFFERSTORAGEMULTISAMPLEPROC, glRenderbufferStorageMultisample)   \
    X(PFNGLGENBUFFERSPROC, glGenBuffers)                                           \
    X(PFNGLDELETEBUFFERSPROC, glDeleteBuffers)                                     \
    X(PFNGLBINDBUFFERPROC, glBindBuffer)                                           \
    X(PFNGLBUFFERDATAPROC, glBufferData)                                           \
    X(PFNGLBUFFERSUBDATAPROC, glBufferSubData)                                     \
    X(PFNGLMAPBUFFERRANGEPROC, glMapBufferRange)                                   \
    X(PFNGLUNMAPBUFFERPROC, glUnmapBuffer)                                         \
    X(PFNGLBINDBUFFERBASEPROC, glBindBufferBase)                                   \
    X(PFNGLGENVERTEXARRAYSPROC, glGenVertexArrays)                                 \
    X(PFNGLDELETEVERTEXARRAYSPROC, glDeleteVertexArrays)                           \
    X(PFNGLBINDVERTEXARRAYPROC, glBindVertexArray)                                 \
    X(PFNGLENABLEVERTEXATTRIBARRAYPROC, glEnableVertexAttribArray)                 \
    X(PFNGLDISABLEVERTEXATTRIBARRAYPROC, glDisableVertexAttribArray)               \
    X(PFNGLVERTEXATTRIBPOINTERPROC, glVertexAttribPointer)                         \
    X(PFNGLCREATESHADERPROC, glCreateShader)                                       \
    X(PFNGLSHADERSOURCEPROC, glShaderSource)                                       \
    X(PFNGLCOMPILESHADERPROC, glCompileShader)                                     \
    X(PFNGLGETSHADERIVPROC, glGetShaderiv)                                         \
    X(PFNGLGETSHADERINFOLOGPROC, glGetShaderInfoLog)                               \
    X(PFNGLDELETESHADERPROC, glDeleteShader)                                       \
    X(PFNGLCREATEPROGRAMPROC, glCreateProgram)                                     \
    X(PFNGLATTACHSHADERPROC, glAttachShader)                                       \
    X(PFNGLBINDATTRIBLOCATIONPROC, glBindAttribLocation)                           \
    X(PFNGLBINDFRAGDATALOCATIONPROC, glBindFragDataLocation)                       \
    X(PFNGLLINKPROGRAMPROC, glLinkProgram)                                         \
    X(PFNGLGETPROGRAMIVPROC, glGetProgramiv)                                       \
    X(PFNGLGETPROGRAMINFOLOGPROC, glGetProgramInfoLog)                             \
    X(PFNGLDELETEPROGRAMPROC, glDeleteProgram)                                     \
    X(PFNGLUSEPROGRAMPROC, glUseProgram)                                           \
    X(PFNGLGETUNIFORMLOCATIONPROC, glGetUniformLocation)                           \
    X(PFNGLGETACTIVEUNIFORMPROC, glGetActiveUniform)                               \
    X(PFNGLUNIFORM1IPROC, glUniform1i)                                             \
    X(PFNGLUNIFORM4FPROC, glUniform4f)                                             \
    X(PFNGLUNIFORM1FVPROC, glUniform1fv)                                           \
    X(PFNGLUNIFORM2FVPROC, glUniform2fv)                                           \
    X(PFNGLUNIFORM3FVPROC, glUniform3fv)                                           \
    X(PFNGLUNIFORM4FVPROC, glUniform4fv)                                           \
    X(PFNGLUNIFORM1IVPROC, glUniform1iv)                                           \
    X(PFNGLUNIFORM2IVPROC, glUniform2iv)                                           \
    X(PFNGLUNIFORM3IVPROC, glUniform3iv)                                           \
    X(PFNGLUNIFORM4IVPROC, glUniform4iv)                                           \
    X(PFNGLUNIFORMMATRIX2FVPROC, glUniformMatrix2fv)                               \
    X(PFNGLUNIFORMMATRIX3FVPROC, glUniformMatrix3fv)                               \
    X(PFNGLUNIFORMMATRIX4FVPROC, glUniformMatrix4fv)                               \
    X(PFNGLUNIFORMMATRIX2X3FVPROC, glUniformMatrix2x3fv)                           \
    X(PFNGLUNIFORMMATRIX3X2FVPROC, glUniformMatrix3x2fv)                           \
    X(PFNGLUNIFORMMATRIX2X4FVPROC, glUniformMatrix2x4fv)                           \
    X(PFNGLUNIFORMMATRIX4X2FVPROC, glUniformMatrix4x2fv)                           \
    X(PFNGLUNIFORMMATRIX3X4FVPROC, glUniformMatrix3x4fv)                           \
    X(PFNGLUNIFORMMATRIX4X3FVPROC, glUniformMatrix4x3fv)                           \
    X(PFNGLGETACTIVEUNIFORMSIVPROC, glGetActiveUniformsiv)                         \
    X(PFNGLGETACTIVEUNIFORMBLOCKNAMEPROC, glGetActiveUniformBlockName)             \
    X(PFNGLUNIFORMBLOCKBINDINGPROC, glUniformBlockBinding)                         \
    X(PFNGLDRAWARRAYSPROC, glDrawArrays)                                           \
    X(PFNGLDRAWELEMENTSBASEVERTEXPROC, glDrawElementsBaseVertex)

// The device's table of driver entry points, with members named after the GL functions so that a
// call reads as usual: m_gl.glUseProgram(...). It has no initializers, so a table made without any
// holds indeterminate pointers until GLFunctions_Load has returned true. The pointers belong to
// the context that was current during the load; on some platforms another context may need others,
// so load again after creating a new one. Copying the struct copies plain pointers, and there is
// nothing to release.
struct GLFunctions {
// Turns each list entry into a member: X(PFNGLENABLEPROC, glEnable) becomes "PFNGLENABLEPROC
// glEnable;". The semicolon sits in the macro because the list puts nothing between its entries.
// GLFunctions_Load expands the same list, so one new line there both declares a function and loads
// it, and also makes it required: a driver without it then fails the whole load. List order is
// also load order, which decides the name reported when several are absent. The PFN types carry
// the calling convention as well as the arguments, so a pair with the wrong type would call the
// driver wrongly.
#define CORVELLAN_GL_MEMBER(type, name) type name;
    CORVELLAN_GL_FUNCTIONS(CORVELLAN_GL_MEMBER)
#undef CORVELLAN_GL_MEMBER
    PFNGLCLIPCONTROLPROC glClipControl;
    // Kept out of the list, as is glClipControl, because every list entry is required. Test the
    // pointer for null before each use and have another path ready, such as glBufferData for
    // buffer storage. The two are decided apart: a 4.4 context can have this one and lack
    // glClipControl, so one being set says nothing of the other. Null also covers a driver that
    // claims support but returns no pointer, which makes the pointer the only test a caller needs
    // after a successful load.
    PFNGLBUFFERSTORAGEPROC glBufferStorage;
};

// Loads every entry from the current context. False, with the first missing
// name, when one is absent.
bool GLFunctions_Load(GLFunctions* gl, const char** missing);

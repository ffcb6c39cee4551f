// Counts the GL calls the show makes. The bench links the scenes and gfx libraries statically,
// so their calls to these functions bind to the definitions here, which count and forward to
// the driver's own (found with dlsym(RTLD_NEXT, ...)). Every GL function that the per-frame
// path of the director, the overlays, the text renderer and the shader helpers calls is
// listed; calls made only while building resources are not counted.
#include "gl_call_counter.h"

#include <GLES3/gl3.h>
#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>

GlCallCounts glCallCounts;

namespace {

template <typename Function>
Function realGl(const char* name) {
    void* symbol = dlsym(RTLD_NEXT, name);
    if (symbol == nullptr) {
        std::fprintf(stderr, "gl call counter: no %s in the GL library\n", name);
        std::exit(1);
    }
    return reinterpret_cast<Function>(symbol);
}

}  // namespace

#define FORWARD(name, params, args)                                        \
    extern "C" GL_APICALL void GL_APIENTRY name params {                   \
        static const auto real = realGl<void(GL_APIENTRY*) params>(#name); \
        ++glCallCounts.name;                                               \
        ++glCallCounts.total;                                              \
        real args;                                                         \
    }

FORWARD(glActiveTexture, (GLenum texture), (texture))
FORWARD(glBindBuffer, (GLenum target, GLuint buffer), (target, buffer))
FORWARD(glBindTexture, (GLenum target, GLuint texture), (target, texture))
FORWARD(glBindVertexArray, (GLuint array), (array))
FORWARD(glBufferSubData, (GLenum target, GLintptr offset, GLsizeiptr size, const void* data),
        (target, offset, size, data))
FORWARD(glClear, (GLbitfield mask), (mask))
FORWARD(glClearColor, (GLfloat r, GLfloat g, GLfloat b, GLfloat a), (r, g, b, a))
FORWARD(glDrawElements, (GLenum mode, GLsizei count, GLenum type, const void* indices),
        (mode, count, type, indices))
FORWARD(glDisable, (GLenum cap), (cap))
FORWARD(glEnable, (GLenum cap), (cap))
FORWARD(glScissor, (GLint x, GLint y, GLsizei width, GLsizei height), (x, y, width, height))
FORWARD(glUniform1f, (GLint location, GLfloat v0), (location, v0))
FORWARD(glUniform3fv, (GLint location, GLsizei count, const GLfloat* value),
        (location, count, value))
FORWARD(glUniform4fv, (GLint location, GLsizei count, const GLfloat* value),
        (location, count, value))
FORWARD(glUniformMatrix4fv,
        (GLint location, GLsizei count, GLboolean transpose, const GLfloat* value),
        (location, count, transpose, value))
FORWARD(glUseProgram, (GLuint program), (program))
FORWARD(glViewport, (GLint x, GLint y, GLsizei width, GLsizei height), (x, y, width, height))

extern "C" GL_APICALL GLint GL_APIENTRY glGetUniformLocation(GLuint program, const GLchar* name) {
    static const auto real =
        realGl<GLint(GL_APIENTRY*)(GLuint, const GLchar*)>("glGetUniformLocation");
    ++glCallCounts.glGetUniformLocation;
    ++glCallCounts.total;
    return real(program, name);
}

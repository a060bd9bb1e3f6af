/*
 * Owning wrappers for GLES2 shaders, programs, textures and an offscreen framebuffer, each
 * deleting its GL names when destroyed and signalling failure by a zero name or a false return.
 * Alongside them sit checks on the current context, its extensions and its size limits, and a draw
 * of one full-screen quad through kVertexShader's attributes. They also copy between a
 * _VexaImage's strided rows and tightly packed RGBA: packedPixels gives the form imageTexture
 * uploads, readBack fills that form from the bound framebuffer, and storePixels writes it back
 * into the image. Every call needs a GL context current on the calling thread.
 */
#include "VexaImage/gpu/GlSupport.h"

#include <GLES2/gl2ext.h>

#include <cstring>

namespace vexa::gl {

// Clears pending error flags, so a later glGetError check sees only what follows it.
void drainErrors() {
    // A lost context keeps answering errors; a bound keeps this finite.
    for (int i = 0; i < 64 && glGetError() != GL_NO_ERROR; ++i) {
    }
}

// A context counts as current when it answers a version string.
bool contextCurrent() { return glGetString(GL_VERSION) != nullptr; }

bool hasExtension(const char* name) {
    const auto* list = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    if (list == nullptr) return false;
    const size_t n = std::strlen(name);
    // Only whole names count: looking for GL_OES_rgb8 in "GL_OES_rgb8_rgba8 GL_X" finds it at the
    // start, but the next character is '_', so the search goes on past it.
    for (const char* p = list; (p = std::strstr(p, name)) != nullptr; p += n) {
        const bool starts = p == list || p[-1] == ' ';
        const bool ends = p[n] == '\0' || p[n] == ' ';
        if (starts && ends) return true;
    }
    return false;
}

bool sizeFits(int width, int height) {
    GLint maxTexture = 0, maxRenderbuffer = 0, viewport[2] = {0, 0};
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTexture);
    glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &maxRenderbuffer);
    glGetIntegerv(GL_MAX_VIEWPORT_DIMS, viewport);
    // A zero size, or a limit the queries left at 0, gives false.
    return width > 0 && height > 0 && width <= maxTexture && height <= maxTexture && width <= maxRenderbuffer &&
           height <= maxRenderbuffer && width <= viewport[0] && height <= viewport[1];
}

Shader::Shader(GLenum kind, const std::string& source) {
    name = glCreateShader(kind);
    if (name == 0) return;
    const char* text = source.c_str();
    glShaderSource(name, 1, &text, nullptr);
    glCompileShader(name);
    GLint ok = GL_FALSE;
    glGetShaderiv(name, GL_COMPILE_STATUS, &ok);
    // On a failed compile the log is read and the shader deleted; a name of 0 tells callers it
    // failed.
    if (ok != GL_TRUE) {
        GLint length = 0;
        glGetShaderiv(name, GL_INFO_LOG_LENGTH, &length);
        // At least one byte, so log.data() is valid when the reported length is 0.
        std::vector<char> log(static_cast<size_t>(length > 0 ? length : 1));
        glGetShaderInfoLog(name, static_cast<GLsizei>(log.size()), nullptr, log.data());
        glDeleteShader(name);
        name = 0;
    }
}

Shader::~Shader() {
    if (name != 0) glDeleteShader(name);
    name = 0;
}

Program::Program(const Shader& vertex, const Shader& fragment) {
    if (vertex.name == 0 || fragment.name == 0) return;
    name = glCreateProgram();
    if (name == 0) return;
    glAttachShader(name, vertex.name);
    glAttachShader(name, fragment.name);
    // Locations take effect only if bound before linking; these names match kVertexShader's
    // attributes.
    glBindAttribLocation(name, 0, "a_position");
    glBindAttribLocation(name, 1, "a_texCoord0");
    glLinkProgram(name);
    GLint ok = GL_FALSE;
    glGetProgramiv(name, GL_LINK_STATUS, &ok);
    if (ok != GL_TRUE) {
        GLint length = 0;
        glGetProgramiv(name, GL_INFO_LOG_LENGTH, &length);
        std::vector<char> log(static_cast<size_t>(length > 0 ? length : 1));
        glGetProgramInfoLog(name, static_cast<GLsizei>(log.size()), nullptr, log.data());
        glDeleteProgram(name);
        name = 0;
    }
}

Program::~Program() {
    if (name != 0) glDeleteProgram(name);
    name = 0;
}

Texture::~Texture() {
    if (name != 0) glDeleteTextures(1, &name);
    name = 0;
}

namespace {

bool makeTexture(Texture& texture, GLint filter, GLint internalFormat, int width, int height, GLenum format,
                 GLenum type, const void* pixels) {
    glGenTextures(1, &texture.name);
    if (texture.name == 0) return false;
    glBindTexture(GL_TEXTURE_2D, texture.name);
    // RGBA8 rows are width * 4 bytes, always a multiple of 4, so packed rows need no padding at
    // this alignment.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexImage2D(GL_TEXTURE_2D, 0, internalFormat, width, height, 0, format, type, pixels);
    texture.width = width;
    texture.height = height;
    // This also reports errors left from before the call, unless they were drained first.
    return glGetError() == GL_NO_ERROR;
}

}  // namespace

bool imageTexture(Texture& texture, const unsigned char* packedRgba, int width, int height) {
    return makeTexture(texture, GL_LINEAR, GL_RGBA, width, height, GL_RGBA, GL_UNSIGNED_BYTE, packedRgba);
}

bool kernelTexture(Texture& texture, const float* values, int count) {
    // Single-channel rows of 4-byte floats need no unpack padding.
    return makeTexture(texture, GL_NEAREST, GL_LUMINANCE, count, 1, GL_LUMINANCE, GL_FLOAT, values);
}

// On any failure every name is deleted and zeroed and the default framebuffer bound; on success
// the new framebuffer stays bound.
RenderTarget::RenderTarget(int w, int h) : width(w), height(h) {
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    // No mipmaps are made, so the minifying filter must not use them for the texture to be
    // complete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    if (hasExtension("GL_OES_rgb8_rgba8")) {
        glGenRenderbuffers(1, &renderbuffer);
        glBindRenderbuffer(GL_RENDERBUFFER, renderbuffer);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8_OES, w, h);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, renderbuffer);
    }
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE || glGetError() != GL_NO_ERROR) {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        if (renderbuffer != 0) glDeleteRenderbuffers(1, &renderbuffer);
        if (texture != 0) glDeleteTextures(1, &texture);
        if (framebuffer != 0) glDeleteFramebuffers(1, &framebuffer);
        renderbuffer = texture = framebuffer = 0;
    }
}

RenderTarget::~RenderTarget() {
    // The default framebuffer is bound first, so no deleted one is left bound.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (renderbuffer != 0) glDeleteRenderbuffers(1, &renderbuffer);
    if (texture != 0) glDeleteTextures(1, &texture);
    if (framebuffer != 0) glDeleteFramebuffers(1, &framebuffer);
    renderbuffer = texture = framebuffer = 0;
}

const char* const kVertexShader =
    "attribute vec4 a_position;\n"
    "attribute vec2 a_texCoord0;\n"
    "varying vec2 v_texCoord0;\n"
    "void main() {\n"
    "    gl_Position = a_position;\n"
    "    v_texCoord0 = a_texCoord0;\n"
    "}\n";

// Draws with the program already in use; `program` only supplies the attribute locations. Each
// vertex is x, y, u, v in 16 bytes, and the strip covers clip space -1..1 with texture coordinates
// 0..1.
void drawQuad(GLuint program) {
    static const GLfloat quad[] = {-1, -1, 0, 0, 1, -1, 1, 0, -1, 1, 0, 1, 1, 1, 1, 1};
    const GLint position = glGetAttribLocation(program, "a_position");
    const GLint texCoord = glGetAttribLocation(program, "a_texCoord0");
    // With no array buffer bound, the pointers below read the static array in client memory.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glVertexAttribPointer(static_cast<GLuint>(position), 2, GL_FLOAT, GL_FALSE, 16, quad);
    glEnableVertexAttribArray(static_cast<GLuint>(position));
    glVertexAttribPointer(static_cast<GLuint>(texCoord), 2, GL_FLOAT, GL_FALSE, 16, quad + 2);
    glEnableVertexAttribArray(static_cast<GLuint>(texCoord));
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    glDisableVertexAttribArray(static_cast<GLuint>(position));
    glDisableVertexAttribArray(static_cast<GLuint>(texCoord));
}

std::vector<unsigned char> packedPixels(const _VexaImage* image) {
    const size_t row = static_cast<size_t>(image->nWidth) * 4;
    std::vector<unsigned char> packed(row * static_cast<size_t>(image->nHeight));
    for (int y = 0; y < image->nHeight; ++y) {
        // nBytesPerRow may exceed width * 4; only the pixel bytes of each row are kept.
        std::memcpy(packed.data() + row * y, image->pData + static_cast<ptrdiff_t>(y) * image->nBytesPerRow, row);
    }
    return packed;
}

bool readBack(std::vector<unsigned char>& into, int width, int height) {
    // The buffer is filled with 255 first; rows come from the bound framebuffer, bottom row first
    // as GL reads them.
    into.assign(static_cast<size_t>(width) * height * 4, 255);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, into.data());
    return glGetError() == GL_NO_ERROR;
}

void storePixels(_VexaImage* image, const std::vector<unsigned char>& packed) {
    const size_t row = static_cast<size_t>(image->nWidth) * 4;
    for (int y = 0; y < image->nHeight; ++y) {
        // Padding bytes past each row's pixels are left untouched.
        std::memcpy(image->pData + static_cast<ptrdiff_t>(y) * image->nBytesPerRow, packed.data() + row * y, row);
    }
}

}  // namespace vexa::gl

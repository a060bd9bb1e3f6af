#pragma once
// The GL support of the GPU forms: error drain, shader and program building, textures,
// render targets and read-back. Every object is owned by a small holder that deletes it
// (and zeroes its name) when it goes, so an early return leaks nothing.
#include <GLES2/gl2.h>

#include <string>
#include <vector>

#include "VexaImage/base/VexaImage.h"

namespace vexa::gl {

// Reads GL errors until there is none.
void drainErrors();
// A current context answers its version; without one nothing may be drawn.
bool contextCurrent();
bool hasExtension(const char* name);
// Both sides within 1..the context's texture and render-buffer size.
bool sizeFits(int width, int height);

class Shader {
public:
    Shader(GLenum kind, const std::string& source);  // name 0 when it does not compile
    ~Shader();
    Shader(const Shader&) = delete;
    Shader& operator=(const Shader&) = delete;
    GLuint name = 0;
};

class Program {
public:
    Program(const Shader& vertex, const Shader& fragment);  // name 0 when it does not link
    ~Program();
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;
    GLuint name = 0;
};

class Texture {
public:
    Texture() = default;
    ~Texture();
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;
    GLuint name = 0;
    int width = 0;
    int height = 0;
};

// RGBA, 8 bits a component, linear filtering, clamp to edge; false when it cannot be made.
bool imageTexture(Texture& texture, const unsigned char* packedRgba, int width, int height);
// One row of single-channel float texels, nearest filtering, clamp to edge.
bool kernelTexture(Texture& texture, const float* values, int count);

// A framebuffer of the size: an RGBA texture, whose colour attachment is then replaced by
// an RGBA8 render buffer (where the context has one). Complete or name 0.
class RenderTarget {
public:
    RenderTarget(int width, int height);
    ~RenderTarget();
    RenderTarget(const RenderTarget&) = delete;
    RenderTarget& operator=(const RenderTarget&) = delete;
    GLuint framebuffer = 0;
    GLuint texture = 0;
    GLuint renderbuffer = 0;
    int width = 0;
    int height = 0;
};

// The shared vertex shader: a_position passed through, a_texCoord0 to v_texCoord0.
extern const char* const kVertexShader;
// Draws the full-screen quad (triangle strip of (x, y, u, v)) with the program's attributes.
void drawQuad(GLuint program);

// The record's pixels packed width * 4 bytes a row (a copy only when its rows are padded).
std::vector<unsigned char> packedPixels(const _VexaImage* image);
// The bound framebuffer's RGBA bytes of width x height, after filling with 255 bytes;
// false on a GL error.
bool readBack(std::vector<unsigned char>& into, int width, int height);
// Packed bytes back into the record's rows.
void storePixels(_VexaImage* image, const std::vector<unsigned char>& packed);

}  // namespace vexa::gl

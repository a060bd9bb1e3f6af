// The Gaussian blur on OpenGL ES 2: a horizontal and a vertical pass of float kernels.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "VexaImage/blur/VexaBlur.h"
#include "VexaImage/gpu/GlSupport.h"
#include "VexaImage/gpu/VexaGpu.h"

namespace vexa {

namespace {

// The pass's fragment shader with the kernel size written into it.
std::string blurShader(int size, bool horizontal) {
    // The uniform name u_ytexScale0 must match the one set in blurPass exactly; the case differs
    // from u_xTexScale0.
    const std::string step = horizontal ? "vec2((float(i) - u_blurRadius) * u_xTexScale0, 0.0)"
                                        : "vec2(0.0, (float(i) - u_blurRadius) * u_ytexScale0)";
    // The size is compiled in as a constant because GLSL ES 2 loops need a constant bound; each
    // radius therefore compiles its own shader.
    return "#ifdef GL_FRAGMENT_PRECISION_HIGH\n"
           "precision highp float;\n"
           "#else\n"
           "precision mediump float;\n"
           "#endif\n"
           "varying vec2 v_texCoord0;\n"
           "uniform sampler2D u_texture0;\n"
           "uniform sampler2D u_array0;\n"
           "uniform float u_blurRadius;\n"
           "uniform float u_xTexScale0;\n"
           "uniform float u_ytexScale0;\n"
           "uniform float u_arrayScale0;\n"
           "const int u_blurSize = " +
           std::to_string(size) +
           ";\n"
           "void main() {\n"
           "    vec4 sum = vec4(0.0);\n"
           "    for (int i = 0; i < u_blurSize; ++i) {\n"
           "        float k = texture2D(u_array0, vec2(float(i) * u_arrayScale0, 0.0)).r;\n"
           "        sum += texture2D(u_texture0, v_texCoord0 + " +
           step +
           ") * k;\n"
           "    }\n"
           "    gl_FragColor = clamp(sum, 0.0, 1.0);\n"
           "}\n";
}

// One pass over packed pixels, in place; false (pixels untouched) when it cannot draw.
bool blurPass(std::vector<unsigned char>& pixels, int width, int height, const std::vector<float>& kernel, int radius,
              bool horizontal) {
    const int size = static_cast<int>(kernel.size());
    // The shader reads exactly 2r + 1 weights centred on the pixel, so any other kernel length is
    // refused.
    if (size != 2 * radius + 1) return false;
    const gl::Shader vertex(GL_VERTEX_SHADER, gl::kVertexShader);
    const gl::Shader fragment(GL_FRAGMENT_SHADER, blurShader(size, horizontal));
    const gl::Program program(vertex, fragment);
    if (program.name == 0) return false;
    gl::Texture image, weights;
    // Either upload failing returns before the pixels are touched.
    if (!gl::imageTexture(image, pixels.data(), width, height) || !gl::kernelTexture(weights, kernel.data(), size)) {
        return false;
    }
    const gl::RenderTarget target(width, height);
    if (target.framebuffer == 0) return false;

    glUseProgram(program.name);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, image.name);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, weights.name);
    glActiveTexture(GL_TEXTURE0);
    const GLuint p = program.name;
    glUniform1i(glGetUniformLocation(p, "u_texture0"), 0);
    glUniform1i(glGetUniformLocation(p, "u_array0"), 1);
    glUniform1f(glGetUniformLocation(p, "u_blurRadius"), static_cast<float>(radius));
    // A step of 1 / (side - 1) texture units; with w = 1 it would divide by zero, which is why
    // gaussianBlurGpu returns early for single-pixel sides.
    glUniform1f(glGetUniformLocation(p, "u_xTexScale0"), 1.0f / static_cast<float>(width - 1));
    glUniform1f(glGetUniformLocation(p, "u_ytexScale0"), 1.0f / static_cast<float>(height - 1));
    // Tap i reads the weights at i / (2r). For r = 2 that is 0, 0.25, 0.5, 0.75 and 1, which with
    // nearest filtering over 5 texels selects texels 0 to 4, the last by clamping. r is at least 1
    // here.
    glUniform1f(glGetUniformLocation(p, "u_arrayScale0"), 1.0f / static_cast<float>(2 * radius));
    glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer);
    glViewport(0, 0, width, height);
    glClearColor(1, 1, 1, 1);
    // Blending stays off here, so the drawn sum replaces the white clear.
    glClear(GL_COLOR_BUFFER_BIT);
    gl::drawQuad(p);
    std::vector<unsigned char> out;
    const bool read = gl::readBack(out, width, height);
    glUseProgram(0);
    if (!read) return false;
    // Swapping only after a good read leaves the input unchanged on any failure.
    pixels.swap(out);
    return true;
}

}  // namespace

// The channel mask is unnamed: all four channels are blurred.
int gaussianBlurGpu(_VexaImage* image, ChannelMask, float sigma, int radius) {
    if (!isRGBA32(image) || radius < 0 || !std::isfinite(sigma)) return 0;
    const int w = image->nWidth, h = image->nHeight;
    // The texture steps are 1 / (side - 1): nothing to blur across a single pixel.
    if (radius == 0 || w == 1 || h == 1) return 1;
    // The cap applies after the zero check, so only positive radii are capped.
    const int r = std::min(radius, kMaxGaussRadius);
    if (!gl::contextCurrent()) return 0;
    gl::drainErrors();
    // Float textures are required for the kernel texture of weights.
    if (!gl::hasExtension("GL_OES_texture_float") || !gl::sizeFits(w, h)) return 0;
    const int size = 2 * r + 1;
    std::vector<float> horizontal(static_cast<size_t>(size)), vertical(static_cast<size_t>(size));
    gaussKernelPairFloat(horizontal.data(), vertical.data(), size, sigma, r);
    for (size_t i = 0; i < horizontal.size(); ++i) {
        // A non-finite weight would spread NaN into every pixel, so the blur refuses instead.
        if (!std::isfinite(horizontal[i]) || !std::isfinite(vertical[i])) return 0;
    }
    std::vector<unsigned char> pixels = gl::packedPixels(image);
    // Between the passes the pixels are 8-bit. If the second pass fails, the record is still
    // untouched because storePixels comes last.
    if (!blurPass(pixels, w, h, horizontal, r, true) || !blurPass(pixels, w, h, vertical, r, false)) return 0;
    gl::storePixels(image, pixels);
    return 1;
}

}  // namespace vexa

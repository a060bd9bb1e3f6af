// The GPU switch and the layer blend on OpenGL ES 2.
#include "VexaImage/gpu/VexaGpu.h"

#include <algorithm>
#include <string>

#include "VexaImage/gpu/GlSupport.h"

namespace vexa {

namespace {

// Fixed for the life of the process: nothing in the system turns the GPU path on.
constexpr int kGpuEnabled = 0;
// Exposed only through gpuThreshold; the dispatch rule compares against it.
constexpr int kGpuThreshold = 2097152;

// b per colour channel from the layer s and the base d (0..1).
const char* blendExpression(BlendModeCode mode) {
    // A null result makes blendLayerGpu refuse before any GL work, so only these nine modes reach
    // the shader.
    switch (mode) {
        case kBlendColorBurn:
            // The s == 0 test keeps the division defined. Burn and dodge are not clamped here;
            // out-of-range values are clamped when written to the 8-bit target.
            return "vec3(s.r == 0.0 ? 0.0 : 1.0 - (1.0 - d.r) / s.r, s.g == 0.0 ? 0.0 : 1.0 - (1.0 - d.g) / s.g,"
                   " s.b == 0.0 ? 0.0 : 1.0 - (1.0 - d.b) / s.b)";
        case kBlendColorDodge:
            // The s == 1 test keeps the divisor 1 - s away from zero.
            return "vec3(s.r == 1.0 ? 1.0 : d.r / (1.0 - s.r), s.g == 1.0 ? 1.0 : d.g / (1.0 - s.g),"
                   " s.b == 1.0 ? 1.0 : d.b / (1.0 - s.b))";
        case kBlendDarken: return "min(s, d)";
        case kBlendHardLight:
            return "clamp(vec3(hard(s.r, d.r), hard(s.g, d.g), hard(s.b, d.b)), 0.0, 1.0)";
        case kBlendLighten: return "max(s, d)";
        case kBlendMultiply: return "s * d";
        case kBlendOverlay:
            // Overlay is hard light with base and layer swapped, so the base value picks the
            // branch.
            return "clamp(vec3(hard(d.r, s.r), hard(d.g, s.g), hard(d.b, s.b)), 0.0, 1.0)";
        case kBlendScreen: return "clamp(1.0 - (1.0 - s) * (1.0 - d), 0.0, 1.0)";
        case kBlendSoftLight:
            return "clamp(vec3(soft(s.r, d.r), soft(s.g, d.g), soft(s.b, d.b)), 0.0, 1.0)";
        default: return nullptr;
    }
}

std::string blendShader(const char* expression) {
    // The mode's expression is spliced in as b. For multiply with d = 0.5, s = 0.2, layer alpha 1
    // and opacity 128, b = 0.1, and the result is 0.5 + (0.1 - 0.5) * 0.502 ≈ 0.299.
    return std::string(
               "#ifdef GL_FRAGMENT_PRECISION_HIGH\n"
               "precision highp float;\n"
               "#else\n"
               "precision mediump float;\n"
               "#endif\n"
               "varying vec2 v_texCoord0;\n"
               "uniform sampler2D s_texture0;\n"
               "uniform sampler2D s_texture1;\n"
               "uniform float u_opacity;\n"
               "uniform int u_channel;\n"
               // Hard light with the roles as given; overlay swaps them.
               "float hard(float s, float d) { return s <= 0.5 ? 2.0 * s * d : 1.0 - 2.0 * (1.0 - s) * (1.0 - d); }\n"
               "float soft(float s, float d) {\n"
               "    return s <= 0.5 ? (2.0 * s - 1.0) * (d - d * d) + d : (2.0 * s - 1.0) * (sqrt(d) - d) + d;\n"
               "}\n"
               "void main() {\n"
               "    vec4 base = texture2D(s_texture0, v_texCoord0);\n"
               "    vec4 top = texture2D(s_texture1, v_texCoord0);\n"
               "    vec3 d = base.rgb;\n"
               "    vec3 s = top.rgb;\n"
               "    vec3 b = ") +
           expression +
           ";\n"
           "    vec3 result = d + (b - d) * top.a;\n"
           "    result = d + (result - d) * u_opacity;\n"
           "    gl_FragColor = vec4(result, base.a);\n"
           "}\n";
}

}  // namespace

int gpuEnabled() { return kGpuEnabled; }

int gpuThreshold() { return kGpuThreshold; }

// The cheap record checks come before any GL call. drainErrors clears old errors so that
// readBack's error check sees only this call's.
int blendLayerGpu(_VexaImage* base, const _VexaImage* layer, ChannelMask mask, BlendModeCode mode, int opacity) {
    const char* expression = blendExpression(mode);
    if (expression == nullptr) return 0;
    if (!isRGBA32(base) || !isRGBA32(layer)) return 0;
    if (base->nWidth != layer->nWidth || base->nHeight != layer->nHeight) return 0;
    if (!gl::contextCurrent()) return 0;
    gl::drainErrors();
    const int w = base->nWidth, h = base->nHeight;
    if (!gl::sizeFits(w, h)) return 0;

    // If either shader fails to compile, the program's name is 0. The shader holders live until
    // return, after the program has been linked and used.
    const gl::Shader vertex(GL_VERTEX_SHADER, gl::kVertexShader);
    const gl::Shader fragment(GL_FRAGMENT_SHADER, blendShader(expression));
    const gl::Program program(vertex, fragment);
    if (program.name == 0) return 0;
    gl::Texture baseTexture, layerTexture;
    // Each packedPixels vector is a temporary that lives to the end of the full expression, so
    // data() stays valid while its texture is uploaded.
    if (!gl::imageTexture(baseTexture, gl::packedPixels(base).data(), w, h) ||
        !gl::imageTexture(layerTexture, gl::packedPixels(layer).data(), w, h)) {
        return 0;
    }
    const gl::RenderTarget target(w, h);
    if (target.framebuffer == 0) return 0;

    glUseProgram(program.name);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, baseTexture.name);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, layerTexture.name);
    // Leaves unit 0 active, matching the state the call found.
    glActiveTexture(GL_TEXTURE0);
    glUniform1i(glGetUniformLocation(program.name, "s_texture0"), 0);
    glUniform1i(glGetUniformLocation(program.name, "s_texture1"), 1);
    // Example: an opacity of 300 clamps to 255, giving 1.0, and -5 gives 0.0.
    glUniform1f(glGetUniformLocation(program.name, "u_opacity"), static_cast<float>(std::clamp(opacity, 0, 255)) / 255.0f);
    // Handed over, not applied: every colour channel is blended.
    glUniform1i(glGetUniformLocation(program.name, "u_channel"), static_cast<GLint>(mask));
    glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer);
    glViewport(0, 0, w, h);
    glClearColor(1, 1, 1, 1);
    // The quad covers the whole viewport, so the white clear only shows where drawing fails.
    glClear(GL_COLOR_BUFFER_BIT);
    // The default blend function: the shader's output replaces the target.
    glEnable(GL_BLEND);
    gl::drawQuad(program.name);
    glDisable(GL_BLEND);
    std::vector<unsigned char> pixels;
    const bool read = gl::readBack(pixels, w, h);
    // The holders delete the program, textures and target in reverse order at return, so only the
    // program binding is reset here.
    glUseProgram(0);
    // storePixels runs only after a good read, so on failure the base keeps its pixels.
    if (!read) return 0;
    gl::storePixels(base, pixels);
    return 1;
}

// The eight rectangle arguments are unnamed and ignored.
int blendLayerRectGpu(_VexaImage* base, const _VexaImage* layer, int, int, int, int, int, int, int, int,
                      ChannelMask mask, BlendModeCode mode, int opacity) {
    return blendLayerGpu(base, layer, mask, mode, opacity);
}

// Takes no image and has no GL work: it always reports success.
int multiRadiusBlurGpu() { return 1; }

}  // namespace vexa

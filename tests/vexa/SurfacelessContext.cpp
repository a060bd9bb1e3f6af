#include "SurfacelessContext.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <dlfcn.h>
#include <link.h>

#include <cstdio>
#include <cstring>

namespace vexatest {

namespace {

std::string eglFailure(const char* step) {
    char line[96];
    std::snprintf(line, sizeof line, "%s failed (EGL error 0x%04X)", step, static_cast<unsigned>(eglGetError()));
    return line;
}

// Keeps Mesa's loaded driver in memory past eglTerminate: unloading it runs its libraries'
// destructors, and the leak check at exit cannot name what a module no longer there allocated.
void pinLoadedDrivers() {
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void*) {
            const char* name = info->dlpi_name;
            const size_t n = name ? std::strlen(name) : 0;
            if (n > 7 && std::strcmp(name + n - 7, "_dri.so") == 0) dlopen(name, RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
            return 0;
        },
        nullptr);
}

}  // namespace

SurfacelessContext::SurfacelessContext() {
    const auto getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (getPlatformDisplay == nullptr) {
        reason_ = "EGL has no eglGetPlatformDisplayEXT";
        return;
    }
    EGLDisplay display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (display == EGL_NO_DISPLAY) {
        reason_ = eglFailure("the surfaceless display");
        return;
    }
    EGLint major = 0, minor = 0;
    if (!eglInitialize(display, &major, &minor)) {
        reason_ = eglFailure("eglInitialize");
        return;
    }
    display_ = display;
    const EGLint configAttributes[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_ES2_BIT, EGL_SURFACE_TYPE, EGL_DONT_CARE,
                                       EGL_NONE};
    EGLConfig config = nullptr;
    EGLint count = 0;
    if (!eglBindAPI(EGL_OPENGL_ES_API) || !eglChooseConfig(display, configAttributes, &config, 1, &count) ||
        count < 1) {
        reason_ = eglFailure("an OpenGL ES 2 configuration");
        return;
    }
    const EGLint contextAttributes[] = {EGL_CONTEXT_CLIENT_VERSION, 2, EGL_NONE};
    EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, contextAttributes);
    if (context == EGL_NO_CONTEXT) {
        reason_ = eglFailure("eglCreateContext");
        return;
    }
    if (!eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context)) {
        reason_ = eglFailure("eglMakeCurrent without a surface");
        eglDestroyContext(display, context);
        return;
    }
    context_ = context;
}

SurfacelessContext::~SurfacelessContext() {
    if (display_ == nullptr) return;
    eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    if (context_ != nullptr) eglDestroyContext(display_, context_);
    // Terminated, so that the driver's renderer threads end before the process does: the leak
    // checker's pass at exit must not run beside them.
    pinLoadedDrivers();
    eglTerminate(display_);
    eglReleaseThread();
}

}  // namespace vexatest

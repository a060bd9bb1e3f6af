#pragma once
// An OpenGL ES 2 context current on the calling thread with no surface and no display
// server (Mesa's surfaceless platform), for the GPU tests. When one cannot be made, ok()
// is false and reason() says why, so the tests skip with it.
#include <string>

namespace vexatest {

class SurfacelessContext {
public:
    SurfacelessContext();
    ~SurfacelessContext();
    SurfacelessContext(const SurfacelessContext&) = delete;
    SurfacelessContext& operator=(const SurfacelessContext&) = delete;

    bool ok() const { return context_ != nullptr; }
    const std::string& reason() const { return reason_; }

private:
    void* display_ = nullptr;
    void* context_ = nullptr;
    std::string reason_;
};

}  // namespace vexatest

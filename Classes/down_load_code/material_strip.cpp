#include "Classes/down_load_code/material_strip.h"

#include <mutex>

namespace material_strips {
namespace {

std::mutex& makerMutex() {
    static std::mutex m;
    return m;
}
Maker& maker() {
    static Maker m;
    return m;
}

}  // namespace

void setMaker(Maker m) {
    std::lock_guard lock(makerMutex());
    maker() = std::move(m);
}

std::shared_ptr<material_strip> make(const material_strip_order& order) {
    Maker m;
    {
        std::lock_guard lock(makerMutex());
        m = maker();
    }
    return m ? m(order) : nullptr;
}

}  // namespace material_strips

#pragma once
// The demo data's one random stream: splitmix64 (integer-only, so every machine draws the
// same numbers) under one fixed seed, so the posts are as fixed as the restaurants they name.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace razoz::devserver {

inline constexpr std::uint64_t kDemoSeed = 0x52617a6f7a446d6full;

class DemoRandom {
public:
    explicit DemoRandom(std::uint64_t seed) : state_(seed) {}
    std::uint64_t next() {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    size_t below(size_t n) { return n == 0 ? 0 : static_cast<size_t>(next() % n); }
    int range(int lo, int hi) { return lo + static_cast<int>(below(static_cast<size_t>(hi - lo + 1))); }
    double unit() { return static_cast<double>(next() >> 11) * 0x1.0p-53; }
    bool chance(int percent) { return below(100) < static_cast<size_t>(percent); }
    template <typename T>
    const T& pick(const std::vector<T>& items) { return items[below(items.size())]; }

private:
    std::uint64_t state_;
};

// Each key (a city, an area, a feed) draws from its own stream, so adding one leaves the
// others alone.
inline std::uint64_t demoSeedOf(const std::string& key) {
    std::uint64_t h = 1469598103934665603ull;
    for (unsigned char c : key) h = (h ^ c) * 1099511628211ull;
    return h ^ kDemoSeed;
}

}  // namespace razoz::devserver

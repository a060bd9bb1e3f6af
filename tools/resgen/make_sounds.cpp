// Writes the bundle's sounds (16-bit mono PCM at 22050 Hz): "tickta.wav", the countdown's
// tick, a short click of a decaying tone; "shake.wav", the collage's shake, a rattle of
// noise bursts.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace {

void put16(std::string& out, uint16_t v) {
    out += char(v & 0xff);
    out += char(v >> 8);
}
void put32(std::string& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out += char((v >> (8 * i)) & 0xff);
}

constexpr int kRate = 22050;

std::string wave(const std::vector<int16_t>& pcm);

std::string click() {
    constexpr int kSamples = kRate * 40 / 1000;  // 40 ms
    std::vector<int16_t> pcm(kSamples);
    for (int i = 0; i < kSamples; ++i) {
        const double t = double(i) / kRate;
        const double v = std::sin(2 * M_PI * 1800 * t) * std::exp(-t * 120);
        pcm[size_t(i)] = int16_t(std::lround(v * 20000));
    }
    return wave(pcm);
}

// Four short bursts of noise, each dying away, 90 ms apart; a fixed generator keeps the
// file the same on every build.
std::string rattle() {
    constexpr int kSamples = kRate * 400 / 1000;  // 400 ms
    constexpr int kBurst = kRate * 90 / 1000;
    std::vector<int16_t> pcm(kSamples);
    uint32_t state = 12345;
    for (int i = 0; i < kSamples; ++i) {
        state = state * 1664525u + 1013904223u;
        const double noise = double(state >> 8) / double(1u << 24) * 2 - 1;
        const double t = double(i % kBurst) / kRate;
        const double v = noise * std::exp(-t * 60) * 0.6 + std::sin(2 * M_PI * 420 * t) * std::exp(-t * 40) * 0.3;
        pcm[size_t(i)] = int16_t(std::lround(v * 20000));
    }
    return wave(pcm);
}

std::string wave(const std::vector<int16_t>& pcm) {
    std::string out = "RIFF";
    put32(out, uint32_t(36 + pcm.size() * 2));
    out += "WAVEfmt ";
    put32(out, 16);
    put16(out, 1);  // PCM
    put16(out, 1);  // mono
    put32(out, kRate);
    put32(out, kRate * 2);
    put16(out, 2);
    put16(out, 16);
    out += "data";
    put32(out, uint32_t(pcm.size() * 2));
    for (int16_t s : pcm) put16(out, uint16_t(s));
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: resgen_sounds BUNDLE_DIR\n");
        return 2;
    }
    for (const auto& [name, data] : {std::pair<const char*, std::string>{"tickta.wav", click()},
                                     std::pair<const char*, std::string>{"shake.wav", rattle()}}) {
        const std::string path = std::string(argv[1]) + "/" + name;
        FILE* f = std::fopen(path.c_str(), "wb");
        if (!f || std::fwrite(data.data(), 1, data.size(), f) != data.size()) {
            std::fprintf(stderr, "resgen_sounds: cannot write %s\n", path.c_str());
            if (f) std::fclose(f);
            return 1;
        }
        if (std::fclose(f) != 0) return 1;
    }
    return 0;
}

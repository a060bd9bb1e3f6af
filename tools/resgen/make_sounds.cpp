// Writes the bundle's sounds: "tickta.wav", the countdown's tick, a short click of a decaying
// tone (16-bit mono PCM at 22050 Hz).
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

void put16(std::string& out, uint16_t v) {
    out += char(v & 0xff);
    out += char(v >> 8);
}
void put32(std::string& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out += char((v >> (8 * i)) & 0xff);
}

std::string click() {
    constexpr int kRate = 22050;
    constexpr int kSamples = kRate * 40 / 1000;  // 40 ms
    std::vector<int16_t> pcm(kSamples);
    for (int i = 0; i < kSamples; ++i) {
        const double t = double(i) / kRate;
        const double v = std::sin(2 * M_PI * 1800 * t) * std::exp(-t * 120);
        pcm[size_t(i)] = int16_t(std::lround(v * 20000));
    }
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
    const std::string path = std::string(argv[1]) + "/tickta.wav";
    const std::string data = click();
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f || std::fwrite(data.data(), 1, data.size(), f) != data.size()) {
        std::fprintf(stderr, "resgen_sounds: cannot write %s\n", path.c_str());
        if (f) std::fclose(f);
        return 1;
    }
    return std::fclose(f) == 0 ? 0 : 1;
}

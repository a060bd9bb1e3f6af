/*
 * Records silence into a 16-bit PCM WAV file whose length follows elapsed clock time.
 * prepareToRecord writes a WAV with no samples and sets prepared_. record notes when a run starts.
 * pause adds that run to kept_. stop pauses, rewrites the file with kept_ seconds of zero samples
 * and clears prepared_.
 */
#include "kit/media/AudioRecorder.h"

#include <algorithm>
#include <cstdint>

#include "kit/foundation/Clock.h"
#include "kit/foundation/Files.h"

namespace kit {

namespace {

// Writes the low `bytes` bytes of v, least significant first; 0x12345678 with 4 gives 78 56 34 12.
void putLE(std::string& out, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}

}  // namespace

std::shared_ptr<AudioRecorder> AudioRecorder::create(const std::string& path, int sampleRate, int channels) {
    // Rejecting zero or negative rate and channels keeps blockAlign and the frame cap in writeFile
    // positive.
    if (path.empty() || files::isDirectory(path) || sampleRate <= 0 || channels <= 0) return nullptr;
    return std::make_shared<AudioRecorder>(path, sampleRate, channels);
}

bool AudioRecorder::writeFile(double seconds) const {
    const uint32_t blockAlign = static_cast<uint32_t>(channels_) * 2;
    // A WAV file's sizes are 32-bit: a longer recording keeps what fits.
    const double frames = std::min(seconds * rate_, double(0xffffff00u - 36) / blockAlign);
    // Fractions of a frame are dropped: 1.5 s at 44100 Hz mono gives 66150 frames, 132300 bytes.
    const uint32_t dataBytes = static_cast<uint32_t>(frames) * blockAlign;
    std::string wav;
    wav.reserve(44 + dataBytes);
    wav += "RIFF";
    // Counts everything after this field: 36 header bytes ("WAVE", the fmt chunk and the data
    // header) plus the data.
    putLE(wav, 36 + dataBytes, 4);
    wav += "WAVEfmt ";
    putLE(wav, 16, 4);
    putLE(wav, 1, 2);  // PCM
    putLE(wav, static_cast<uint32_t>(channels_), 2);
    putLE(wav, static_cast<uint32_t>(rate_), 4);
    // Bytes per second; 44100 Hz mono gives 88200.
    putLE(wav, static_cast<uint32_t>(rate_) * blockAlign, 4);
    putLE(wav, blockAlign, 2);
    putLE(wav, 16, 2);
    wav += "data";
    putLE(wav, dataBytes, 4);
    // Zero bytes are silence in signed 16-bit PCM.
    wav.append(dataBytes, '\0');
    return files::writeAtomic(path_, wav, 0600, false);  // logs a failure itself
}

bool AudioRecorder::prepareToRecord() {
    if (recording_) return true;
    // Calling this while paused discards the seconds kept so far.
    kept_ = 0;
    prepared_ = writeFile(0);
    return prepared_;
}

bool AudioRecorder::record() {
    if (recording_) return true;
    // stop clears prepared_, so recording after stop truncates the finished file to an empty one.
    if (!prepared_ && !prepareToRecord()) return false;
    runStarted_ = Clock::nowSeconds();
    recording_ = true;
    return true;
}

void AudioRecorder::pause() {
    if (!recording_) return;
    // Read before clearing recording_, since currentTime counts the running part only while
    // recording_ is true.
    kept_ = currentTime();
    recording_ = false;
}

void AudioRecorder::stop() {
    if (!prepared_) return;
    pause();
    writeFile(kept_);
    prepared_ = false;
}

double AudioRecorder::currentTime() const {
    if (!recording_) return kept_;
    // The max keeps a clock that steps back from subtracting time.
    return kept_ + std::max(0.0, Clock::nowSeconds() - runStarted_);
}

}  // namespace kit

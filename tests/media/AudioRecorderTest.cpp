// The sound recorder stand-in: its states and the silent WAV it leaves, as long as the
// clock says it recorded.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>

#include "kit/foundation/Clock.h"
#include "kit/foundation/Files.h"
#include "kit/foundation/Paths.h"
#include "kit/media/AudioRecorder.h"
#include "tests/support/TempHome.h"

namespace {

// Builds the value from the highest byte down, shifting the total left eight bits each time, so
// the bytes are read little-endian: with width 2 and the bytes 0x40 0x1F, v is 0x1F, then 0x1F40,
// which is 8000. Nothing checks the bounds, so at + width must not pass the end of the string.
uint32_t le(const std::string& bytes, size_t at, int width) {
    uint32_t v = 0;
    for (int i = width - 1; i >= 0; --i) v = (v << 8) | static_cast<uint8_t>(bytes[at + size_t(i)]);
    return v;
}

// The header fields a test checks; silent is true when no byte after the 44-byte header is
// non-zero, which also holds for an empty data chunk.
struct Wav {
    uint32_t channels, rate, bits, dataBytes;
    bool silent;
};

Wav readWav(const std::string& path) {
    // A file that cannot be read counts as empty, so the size check below fails and a zeroed Wav
    // comes back.
    const std::string bytes = kit::files::read(path).value_or("");
    EXPECT_GE(bytes.size(), 44u);
    // Returning here keeps every later le call inside the string.
    if (bytes.size() < 44) return {};
    EXPECT_EQ(bytes.substr(0, 4), "RIFF");
    EXPECT_EQ(bytes.substr(8, 8), "WAVEfmt ");
    EXPECT_EQ(bytes.substr(36, 4), "data");
    // The RIFF size counts everything after its own eight bytes, so it must be the file size less
    // 8.
    EXPECT_EQ(le(bytes, 4, 4), bytes.size() - 8);
    EXPECT_EQ(le(bytes, 20, 2), 1u);  // PCM
    // Offsets follow the fixed 44-byte layout: channels at 22, sample rate at 24, bits per sample
    // at 34 and the data size at 40.
    const Wav wav{le(bytes, 22, 2), le(bytes, 24, 4), le(bytes, 34, 2), le(bytes, 40, 4),
                  bytes.find_first_not_of('\0', 44) == std::string::npos};
    EXPECT_EQ(wav.dataBytes, bytes.size() - 44);
    // The byte rate assumes two bytes per sample: 8000 Hz stereo gives 8000 * 2 * 2 = 32000.
    EXPECT_EQ(le(bytes, 28, 4), wav.rate * wav.channels * 2);
    return wav;
}

// The ManualClock only moves when advanced, so the recorded length is set exactly by the advance
// calls.
TEST(AudioRecorder, RecordsSilenceForAsLongAsTheClockRan) {
    razoz::test::TempHome home;
    kit::ManualClock clock;
    const std::string path = kit::files::join(kit::Paths::tmp(), "voice.wav");
    auto recorder = kit::AudioRecorder::create(path, 8000, 2);
    ASSERT_TRUE(recorder);
    EXPECT_FALSE(recorder->isRecording());
    EXPECT_FALSE(kit::files::exists(path));

    ASSERT_TRUE(recorder->record());
    EXPECT_TRUE(recorder->isRecording());
    // record writes the header at once, with a data size of zero.
    EXPECT_EQ(readWav(path).dataBytes, 0u);  // started as an empty recording
    clock.advance(std::chrono::seconds(2));
    recorder->pause();
    EXPECT_FALSE(recorder->isRecording());
    clock.advance(std::chrono::seconds(10));  // a pause records nothing
    ASSERT_TRUE(recorder->record());
    clock.advance(std::chrono::milliseconds(500));
    // Two seconds before the pause plus half a second after it; the ten paused seconds are left
    // out.
    EXPECT_DOUBLE_EQ(recorder->currentTime(), 2.5);
    recorder->stop();
    EXPECT_FALSE(recorder->isRecording());

    const Wav wav = readWav(path);
    EXPECT_EQ(wav.channels, 2u);
    EXPECT_EQ(wav.rate, 8000u);
    EXPECT_EQ(wav.bits, 16u);
    // 2.5 s * 8000 samples * 2 channels * 2 bytes = 80000 data bytes.
    EXPECT_EQ(wav.dataBytes, 2.5 * 8000 * 2 * 2);
    EXPECT_TRUE(wav.silent);

    // A new recording starts the file afresh; stop without a recording changes nothing.
    ASSERT_TRUE(recorder->record());
    recorder->stop();
    EXPECT_EQ(readWav(path).dataBytes, 0u);
    // The second stop comes with nothing recording, so the file stays as the last stop left it.
    recorder->stop();
    EXPECT_EQ(readWav(path).dataBytes, 0u);
}

TEST(AudioRecorder, RefusesWhatItCannotWrite) {
    razoz::test::TempHome home;
    // An empty path, a folder and a sample rate of 0 are refused by create; a path in a folder
    // that does not exist passes create and fails only when record tries to write.
    EXPECT_FALSE(kit::AudioRecorder::create(""));
    EXPECT_FALSE(kit::AudioRecorder::create(kit::Paths::tmp()));
    EXPECT_FALSE(kit::AudioRecorder::create(kit::files::join(kit::Paths::tmp(), "a.wav"), 0));
    auto nowhere = kit::AudioRecorder::create(kit::files::join(kit::Paths::tmp(), "no/such/folder/a.wav"));
    ASSERT_TRUE(nowhere);
    EXPECT_FALSE(nowhere->record());
    EXPECT_FALSE(nowhere->isRecording());
}

}  // namespace

#pragma once
// A sound recorder for a file. There is no microphone: what it records is silence, written
// as a 16-bit PCM WAV file as long as the recording ran by the clock (pauses not counted).
// Main thread only.
#include <memory>
#include <string>

namespace kit {

class AudioRecorder {
public:
    // Nullptr for an empty path or a folder.
    static std::shared_ptr<AudioRecorder> create(const std::string& path, int sampleRate = 44100, int channels = 1);

    const std::string& path() const { return path_; }
    int sampleRate() const { return rate_; }
    int channels() const { return channels_; }
    // Starts the file as an empty recording; false when it cannot be written.
    bool prepareToRecord();
    // Prepares when needed, then records (again after a pause).
    bool record();
    // Keeps what was recorded; record() goes on after it.
    void pause();
    // Ends the recording and completes the file.
    void stop();
    bool isRecording() const { return recording_; }
    // Seconds recorded so far.
    double currentTime() const;

    AudioRecorder(std::string path, int sampleRate, int channels)
        : path_(std::move(path)), rate_(sampleRate), channels_(channels) {}

private:
    bool writeFile(double seconds) const;

    std::string path_;
    int rate_;
    int channels_;
    bool prepared_ = false;
    bool recording_ = false;
    double kept_ = 0;         // seconds recorded before the current run
    double runStarted_ = 0;   // clock seconds at the current run's start
};

}  // namespace kit

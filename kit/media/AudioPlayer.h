#pragma once
// A sound player for a file: it keeps what it was asked (prepared, playing, volume, loops,
// how often it played) and makes no sound; none is made for a file that is not there.
// Main thread only.
#include <memory>
#include <string>

namespace kit {

class AudioPlayer {
public:
    // Nullptr when the path names no readable file.
    static std::shared_ptr<AudioPlayer> createWithContentsOfFile(const std::string& path);

    const std::string& path() const { return path_; }
    bool prepareToPlay();
    bool isPrepared() const { return prepared_; }
    bool play();
    void stop();
    bool isPlaying() const { return playing_; }
    float volume() const { return volume_; }
    void setVolume(float v) { volume_ = v < 0 ? 0 : (v > 1 ? 1 : v); }
    // Extra plays after the first; -1 loops until stopped.
    int numberOfLoops() const { return loops_; }
    void setNumberOfLoops(int n) { loops_ = n; }
    int playCount() const { return plays_; }

    explicit AudioPlayer(std::string path) : path_(std::move(path)) {}

private:
    std::string path_;
    bool prepared_ = false;
    bool playing_ = false;
    float volume_ = 1;
    int loops_ = 0;
    int plays_ = 0;
};

}  // namespace kit

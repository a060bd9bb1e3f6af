#pragma once
// The platform's movie writing: pixel buffers (32-bit ARGB, premultiplied, alpha first) and
// an asset writer that encodes them as H.264 in a QuickTime (.mov) file. Failures are
// values: a writer that cannot start reports it, and a file that is not finished is removed.
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>
#include <condition_variable>
#include <deque>

namespace kit {

class PixelBuffer {
public:
    // Zero-filled; null for sizes that are not positive or above 8192 a side.
    static std::shared_ptr<PixelBuffer> create(int width, int height);
    int width() const { return width_; }
    int height() const { return height_; }
    int bytesPerRow() const { return width_ * 4; }
    uint8_t* data() { return bytes_.data(); }
    const uint8_t* data() const { return bytes_.data(); }

private:
    PixelBuffer(int w, int h) : width_(w), height_(h), bytes_(static_cast<size_t>(w) * h * 4, 0) {}
    int width_, height_;
    std::vector<uint8_t> bytes_;
};

// One H.264 video track in a QuickTime file. Not thread-safe: one thread drives it.
class AssetWriter {
public:
    ~AssetWriter();
    // Null (logged) when the file, the encoder or the muxer cannot be set up. Sizes are
    // rounded down to even numbers (4:2:0), at least 2.
    static std::unique_ptr<AssetWriter> create(const std::string& path, int width, int height);
    // Frame at value / timescale seconds; times must increase. False when it is not written.
    bool append(const PixelBuffer& buffer, int64_t value, int32_t timescale);
    // Flushes the encoder and writes the index; false (file removed) on failure or when no
    // frame was appended.
    bool finish();

private:
    AssetWriter() = default;
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// A serial queue on its own thread ("mediaInputQueue"): tasks run one after another. The
// thread is owned and joined by the queue.
class SerialQueue {
public:
    explicit SerialQueue(std::string name);
    ~SerialQueue();  // runs what is queued, then joins
    SerialQueue(const SerialQueue&) = delete;
    SerialQueue& operator=(const SerialQueue&) = delete;
    void post(std::function<void()> task);
    const std::string& name() const { return name_; }

private:
    void run();
    std::string name_;
    std::mutex mutex_;  // guards tasks_ and stopping_
    std::condition_variable wake_;
    std::deque<std::function<void()>> tasks_;
    bool stopping_ = false;
    std::thread thread_;
};

// True when the file is a movie this platform can read back (a video stream is found).
bool movieIsReadable(const std::string& path);

struct MovieInfo {
    int width = 0, height = 0;
    std::vector<double> frameTimes;  // seconds
    // RGBA of each decoded frame's pixel (x, y) for the probes asked.
    std::vector<std::vector<uint8_t>> probes;
};
// Decodes the movie's video frames; probes are (x, y) pixels read from every frame.
std::optional<MovieInfo> readMovie(const std::string& path, const std::vector<std::pair<int, int>>& probes = {});

}  // namespace kit

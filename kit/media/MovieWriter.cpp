/*
 * Encodes ARGB pixel buffers into an H.264 track of a QuickTime file through FFmpeg, runs tasks
 * one after another on a dedicated thread, and decodes movies back into frame times and sampled
 * pixels. AssetWriter::create sets up the muxer, encoder, file and header in one pass. append
 * converts each buffer to YUV 4:2:0, stamps it in 1/600-second units and writes whatever packets
 * the encoder releases; finish flushes the encoder and writes the trailer. All FFmpeg objects live
 * in Impl, whose destruction closes the file, and a writer that is not finished then deletes its
 * file. readMovie takes the reverse path, and movieIsReadable builds on it.
 */
#include "kit/media/MovieWriter.h"

#include <cstdio>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include "kit/foundation/Files.h"
#include "kit/foundation/Log.h"

namespace kit {

std::shared_ptr<PixelBuffer> PixelBuffer::create(int width, int height) {
    // The same 8192 cap as create; the largest buffer is 8192 x 8192 x 4 bytes, 256 MiB.
    if (width <= 0 || height <= 0 || width > 8192 || height > 8192) return nullptr;
    return std::shared_ptr<PixelBuffer>(new PixelBuffer(width, height));
}

// Holds every FFmpeg object of one writer; any of them may still be null when create stops
// partway, and the destructor frees whatever was set.
struct AssetWriter::Impl {
    std::string path;
    AVFormatContext* format = nullptr;
    AVCodecContext* codec = nullptr;
    AVStream* stream = nullptr;
    SwsContext* sws = nullptr;
    AVFrame* frame = nullptr;
    AVPacket* packet = nullptr;
    bool headerWritten = false;
    bool finished = false;
    // Last accepted time in 1/600 s; starting at -1 lets a first frame at time zero pass, while
    // negative times are refused.
    int64_t lastPts = -1;
    int64_t interval = 600;  // the last gap between frames: the duration of the packets out
    int frames = 0;

    ~Impl() {
        sws_freeContext(sws);
        av_frame_free(&frame);
        av_packet_free(&packet);
        avcodec_free_context(&codec);
        // The output file is closed before the context is freed; avio_closep also nulls pb.
        if (format != nullptr) {
            if (format->pb != nullptr) avio_closep(&format->pb);
            avformat_free_context(format);
        }
    }

    bool drain(bool flushing) {
        // A null frame switches the encoder to flushing, after which receive hands out every
        // buffered packet and then EOF.
        if (avcodec_send_frame(codec, flushing ? nullptr : frame) < 0) return false;
        for (;;) {
            const int rc = avcodec_receive_packet(codec, packet);
            // EAGAIN means the encoder wants more input; it and EOF both end the loop with
            // success.
            if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF) return true;
            if (rc < 0) return false;
            // Without a duration the last frame would fall outside the track's edit list.
            if (packet->duration == 0) packet->duration = interval;
            // The muxer may choose its own stream time base when the header is written, so packets
            // are converted from the codec's 1/600 rather than copied.
            av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
            packet->stream_index = stream->index;
            const int w = av_interleaved_write_frame(format, packet);
            av_packet_unref(packet);
            if (w < 0) return false;
        }
    }
};

AssetWriter::~AssetWriter() {
    // An unfinished writer (create failed, or finish was never called) removes its file; finish
    // resets impl_ itself, so it is skipped here.
    if (impl_ && !impl_->finished) {
        const std::string path = impl_->path;
        // Impl goes first so that the file is closed before it is removed.
        impl_.reset();
        files::remove(path);
    }
}

namespace {
void logFailure(const std::string& what) { Log::warning("AssetWriter: " + what); }
}  // namespace

std::unique_ptr<AssetWriter> AssetWriter::create(const std::string& path, int width, int height) {
    // Odd sizes round down for 4:2:0 chroma: 641 x 481 becomes 640 x 480, and a width of 1 becomes
    // 0 and is refused below.
    width = width / 2 * 2, height = height / 2 * 2;
    // The codec libraries' own chatter stays out of the log; failures are reported here.
    av_log_set_level(AV_LOG_ERROR);
    if (width < 2 || height < 2 || width > 8192 || height > 8192) {
        logFailure("unusable size");
        return nullptr;
    }
    // From here every failed step returns and destroys w; since finished is false, its destructor
    // removes path even if the file was never opened.
    std::unique_ptr<AssetWriter> w(new AssetWriter);
    w->impl_ = std::make_unique<Impl>();
    Impl& m = *w->impl_;
    m.path = path;
    if (avformat_alloc_output_context2(&m.format, nullptr, "mov", path.c_str()) < 0 || m.format == nullptr) {
        logFailure("no QuickTime muxer");
        return nullptr;
    }
    const AVCodec* encoder = avcodec_find_encoder(AV_CODEC_ID_H264);
    if (encoder == nullptr) {
        logFailure("no H.264 encoder");
        return nullptr;
    }
    m.stream = avformat_new_stream(m.format, nullptr);
    m.codec = avcodec_alloc_context3(encoder);
    if (m.stream == nullptr || m.codec == nullptr) return nullptr;
    m.codec->width = width;
    m.codec->height = height;
    m.codec->pix_fmt = AV_PIX_FMT_YUV420P;
    // Presentation times in 1/600 s, the platform's movie timescale.
    m.codec->time_base = AVRational{1, 600};
    // 0/1 marks the frame rate unknown; timing comes only from each frame's pts.
    m.codec->framerate = AVRational{0, 1};
    m.codec->gop_size = 12;
    // Without B-frames, packets leave the encoder in presentation order.
    m.codec->max_b_frames = 0;
    m.codec->thread_count = 1;
    if (m.format->oformat->flags & AVFMT_GLOBALHEADER) m.codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    // Set on the encoder's private options and not checked, so an encoder without a preset option
    // still opens.
    av_opt_set(m.codec->priv_data, "preset", "veryfast", 0);
    if (avcodec_open2(m.codec, encoder, nullptr) < 0) {
        logFailure("encoder did not open");
        return nullptr;
    }
    if (avcodec_parameters_from_context(m.stream->codecpar, m.codec) < 0) return nullptr;
    // Set before the header so the muxer starts from 1/600; drain still rescales in case the
    // header changed it.
    m.stream->time_base = m.codec->time_base;
    if (avio_open(&m.format->pb, path.c_str(), AVIO_FLAG_WRITE) < 0) {
        logFailure("cannot open " + path);
        return nullptr;
    }
    if (avformat_write_header(m.format, nullptr) < 0) {
        logFailure("header not written");
        return nullptr;
    }
    m.headerWritten = true;
    // Frame and packet are allocated once and reused by every append.
    m.frame = av_frame_alloc();
    m.packet = av_packet_alloc();
    if (m.frame == nullptr || m.packet == nullptr) return nullptr;
    m.frame->format = AV_PIX_FMT_YUV420P;
    m.frame->width = width;
    m.frame->height = height;
    if (av_frame_get_buffer(m.frame, 0) < 0) return nullptr;
    return w;
}

bool AssetWriter::append(const PixelBuffer& buffer, int64_t value, int32_t timescale) {
    Impl& m = *impl_;
    if (m.finished || timescale <= 0) return false;
    // For example, value 1 at timescale 30 is 1/30 s, or pts 20; rounding to 1/600 can map two
    // close times to one tick, and the check below then refuses the later one.
    const int64_t pts = av_rescale_q(value, AVRational{1, timescale}, m.codec->time_base);
    if (pts <= m.lastPts) return false;
    // The cached context is reused while the buffer size stays the same and rebuilt when it
    // changes; the buffer is scaled to the encoder's even size.
    m.sws = sws_getCachedContext(m.sws, buffer.width(), buffer.height(), AV_PIX_FMT_ARGB, m.codec->width,
                                 m.codec->height, AV_PIX_FMT_YUV420P, SWS_BILINEAR, nullptr, nullptr, nullptr);
    // The encoder may still hold a reference to the planes, so they are made writable before being
    // overwritten.
    if (m.sws == nullptr || av_frame_make_writable(m.frame) < 0) return false;
    const uint8_t* src[1] = {buffer.data()};
    const int stride[1] = {buffer.bytesPerRow()};
    sws_scale(m.sws, src, stride, 0, buffer.height(), m.frame->data, m.frame->linesize);
    // Updated before drain so that packets released now use the latest gap; pts 20 then 40 gives
    // 20, while a movie of one frame keeps 600, one second.
    if (m.lastPts >= 0) m.interval = pts - m.lastPts;
    m.frame->pts = pts;
    if (!m.drain(false)) return false;
    // Advanced only after a successful drain.
    m.lastPts = pts;
    ++m.frames;
    return true;
}

bool AssetWriter::finish() {
    Impl& m = *impl_;
    if (m.finished) return false;
    // A writer with no frames counts as failed; otherwise both the flush of the remaining packets
    // and the trailer with its index must succeed.
    const bool ok = m.frames > 0 && m.drain(true) && av_write_trailer(m.format) == 0;
    m.finished = true;
    const std::string path = m.path;
    // Resetting impl_ closes the file before a failed one is removed.
    impl_.reset();
    if (!ok) files::remove(path);
    return ok;
}

// thread_ is declared last, so the name, mutex, condition and queue exist before run starts on the
// new thread.
SerialQueue::SerialQueue(std::string name) : name_(std::move(name)), thread_([this] { run(); }) {}

SerialQueue::~SerialQueue() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    // run returns only once the queue is empty, so tasks already posted still run before join
    // returns.
    thread_.join();
}

void SerialQueue::post(std::function<void()> task) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        tasks_.push_back(std::move(task));
    }
    wake_.notify_one();
}

void SerialQueue::run() {
    for (;;) {
        std::function<void()> task;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !tasks_.empty(); });
            // A wake gets here only when stopping_ is set or a task is waiting, so an empty queue
            // means stopping.
            if (tasks_.empty()) return;
            task = std::move(tasks_.front());
            tasks_.pop_front();
        }
        // Runs outside the lock, so a task may post further tasks.
        task();
    }
}

namespace {

// Frees the decoder and closes the input on every return path of readMovie.
struct Reader {
    AVFormatContext* format = nullptr;
    AVCodecContext* codec = nullptr;
    ~Reader() {
        avcodec_free_context(&codec);
        avformat_close_input(&format);
    }
};

}  // namespace

std::optional<MovieInfo> readMovie(const std::string& path, const std::vector<std::pair<int, int>>& probes) {
    Reader r;
    if (avformat_open_input(&r.format, path.c_str(), nullptr, nullptr) < 0) return std::nullopt;
    if (avformat_find_stream_info(r.format, nullptr) < 0) return std::nullopt;
    // Picks the file's main video stream; packets of other streams are skipped below.
    const int index = av_find_best_stream(r.format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (index < 0) return std::nullopt;
    AVStream* stream = r.format->streams[index];
    const AVCodec* decoder = avcodec_find_decoder(stream->codecpar->codec_id);
    if (decoder == nullptr) return std::nullopt;
    r.codec = avcodec_alloc_context3(decoder);
    if (r.codec == nullptr || avcodec_parameters_to_context(r.codec, stream->codecpar) < 0) return std::nullopt;
    r.codec->thread_count = 1;
    if (avcodec_open2(r.codec, decoder, nullptr) < 0) return std::nullopt;
    MovieInfo info;
    info.width = r.codec->width;
    info.height = r.codec->height;
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    AVFrame* rgb = av_frame_alloc();
    SwsContext* sws = nullptr;
    bool ok = packet && frame && rgb;
    auto take = [&]() {
        while (avcodec_receive_frame(r.codec, frame) == 0) {
            // Converted to seconds through the stream's time base: a timestamp of 20 in 1/600
            // gives about 0.0333 s.
            info.frameTimes.push_back(static_cast<double>(frame->best_effort_timestamp) * av_q2d(stream->time_base));
            if (probes.empty()) continue;
            sws = sws_getCachedContext(sws, frame->width, frame->height, static_cast<AVPixelFormat>(frame->format),
                                       frame->width, frame->height, AV_PIX_FMT_RGBA, SWS_BILINEAR, nullptr, nullptr,
                                       nullptr);
            // Each frame is converted whole to packed RGBA before sampling; if no converter could
            // be made, the bytes stay zero.
            std::vector<uint8_t> bytes(static_cast<size_t>(frame->width) * frame->height * 4);
            uint8_t* dst[1] = {bytes.data()};
            const int dstStride[1] = {frame->width * 4};
            if (sws) sws_scale(sws, frame->data, frame->linesize, 0, frame->height, dst, dstStride);
            std::vector<uint8_t> out;
            for (const auto& [x, y] : probes) {
                // Out-of-range probes are skipped, so a frame's entry holds four bytes per
                // in-range probe and may be shorter than four times the probe count.
                if (x < 0 || y < 0 || x >= frame->width || y >= frame->height) continue;
                const uint8_t* p = &bytes[(static_cast<size_t>(y) * frame->width + x) * 4];
                out.insert(out.end(), p, p + 4);
            }
            info.probes.push_back(out);
        }
    };
    // A read error ends the loop as end of file does, and the frames decoded so far are still
    // returned.
    while (ok && av_read_frame(r.format, packet) >= 0) {
        if (packet->stream_index == index) {
            if (avcodec_send_packet(r.codec, packet) == 0) take();
        }
        av_packet_unref(packet);
    }
    // A null packet flushes the decoder, so the frames it still holds are counted too.
    if (ok && avcodec_send_packet(r.codec, nullptr) == 0) take();
    sws_freeContext(sws);
    av_frame_free(&rgb);
    av_frame_free(&frame);
    av_packet_free(&packet);
    if (!ok) return std::nullopt;
    return info;
}

bool movieIsReadable(const std::string& path) {
    const auto info = readMovie(path);
    // The whole file is decoded just to see that at least one frame comes out.
    return info && !info->frameTimes.empty();
}

}  // namespace kit

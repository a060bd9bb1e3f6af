// The built app, run headless as a child process through a short tour (home, a topic feed,
// restaurant lists with pictures, the city's reviews; for some cases a member's page after
// them), against the demo service behind a fixture server that swaps one kind of content for a
// hostile one. Whatever the service sends, the app must stay within its memory, keep its main
// thread answering and go on with the tour.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <httplib.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

// After <cstdio>: it names FILE without including it.
#include <jpeglib.h>

#include "kit/foundation/Files.h"
#include "kit/graphics/Image.h"
#include "kit/net/OutsidePictures.h"
#include "tests/support/ChildEnvironment.h"
#include "tests/support/FlatGif.h"
#include "tests/support/FlatPng.h"
#include "tests/support/FixtureServer.h"
#include "tests/support/TempHome.h"
#include "tools/devserver/DevServer.h"
#include "tools/devserver/FeedService.h"
#include "tools/devserver/MaterialService.h"

namespace razoz::test {
namespace {

// The bounds the app keeps whatever the service sends. With the demo replies the app peaks
// near 80 MB; its main thread's longest piece of work is counted in its own processor time, so
// a loaded machine does not stretch it.
constexpr double kPeakLimitMb = 500;
constexpr double kLongestWorkLimitSeconds = 1;
// The whole app's processor time, all threads: the plain tour takes about 3 s of it; whatever
// the service sends may add at most 30 s to that.
constexpr double kWholeCpuLimitSeconds = 35;
// From the tour's summary line to the process's end: stopping every decode, joining the workers.
constexpr double kQuitLimitSeconds = 10;
#ifdef RAZOZ_TEST_SANITIZED
// The sanitizers' shadow memory and slower code say nothing about the app's own bounds: the
// runs still have to finish, go on with the tour and pass the sanitizers' checks.
constexpr bool kBoundsApply = false;
constexpr int kKillAfterSeconds = 600;
#else
constexpr bool kBoundsApply = true;
// A run that is not done by then is stuck: it is killed and fails.
constexpr int kKillAfterSeconds = 180;
#endif

// The short tour. Step times are generous: a loaded machine must not fail it. The reports
// name its steps by line, "timeout 90" being line 1.
constexpr const char* kTour = R"(timeout 90
expect 城市列表
idle
tap 上海
idle
drag 300 300 20 300
idle
drag 300 300 20 300
idle
# The close button of the last guide page.
tap 244 534
idle
expect 找餐厅
shot home
# The material centre: its catalogues and icons, the frames' panel and one frame downloaded.
tap 素材中心
idle
expect 自由拼图背景
tap 160 149
idle
expect 管理已下载
tap 57 102
tap 下载
idle
shot material-frames
tap 25 22
idle
tap 22 22
idle
expect 找餐厅
# The panel's topic list, a topic's feed and back.
tap 290 50
idle
tap 273 84
idle
expect #火锅#
tap #火锅#
expect #火锅#
until 参与
idle
shot topic-feed
tap 28 22
idle
expect #早餐#
tap 28 22
idle
# The city's featured restaurants: cards with pictures, the first card's topic and its
# restaurants with theirs.
expect 找餐厅
tap 找餐厅
idle
expect 发微博
tap 97 302
idle
expect 特色餐厅
shot featured-restaurants
tap 150 170
idle
expect 餐厅信息
tap 餐厅信息
idle
shot topic-restaurants
# Back to the restaurant home, and its fourth module: the city's reviews, each with its picture.
tap 30 22
idle
tap 30 22
idle
expect 特色餐厅
tap 30 22
idle
expect 发微博
tap 233 300
idle
expect 发微博
shot reviews
)";

// Played after kTour by the cases that visit a member's page, so that kTour's lines keep their
// numbers: the first review's author, whose page lists their posts as tiles.
constexpr const char* kMemberPage = R"(# A member's page from the first review's avatar, its list scrolled once.
tap 28 66
idle
expect 3000002
shot member-page
drag 160 500 160 150
idle
shot member-page-scrolled
)";

// ---- hostile content

// LZW codes, least significant bit first, in sub-blocks of up to 255 bytes.
class GifCodeWriter {
public:
    void put(unsigned code, int width) {
        bits_ |= uint64_t(code) << count_;
        count_ += width;
        while (count_ >= 8) {
            byte(uint8_t(bits_ & 0xff));
            bits_ >>= 8;
            count_ -= 8;
        }
    }
    std::string finish() {
        if (count_ > 0) byte(uint8_t(bits_ & 0xff));
        if (!block_.empty()) flushBlock();
        out_.push_back('\0');
        return out_;
    }

private:
    void byte(uint8_t b) {
        block_.push_back(char(b));
        if (block_.size() == 255) flushBlock();
    }
    void flushBlock() {
        out_.push_back(char(block_.size()));
        out_ += block_;
        block_.clear();
    }
    uint64_t bits_ = 0;
    int count_ = 0;
    std::string block_, out_;
};

// The image data of `pixels` pixels of colour 0 with a minimum code size of 2. On such data
// every code is the longest run so far, so a code covers up to about 4000 pixels.
std::string constantLzw(uint64_t pixels) {
    constexpr unsigned kClear = 4, kEnd = 5, kFirst = 6, kLimit = 4095;
    GifCodeWriter w;
    int width = 3;
    unsigned next = kFirst;
    uint64_t longest = 1;  // the longest run the table holds
    w.put(kClear, width);
    while (pixels > 0) {
        const uint64_t run = std::min(longest, pixels);
        w.put(run == 1 ? 0 : unsigned(run + 4), width);  // the run of length n >= 2 is code n + 4
        pixels -= run;
        if (pixels == 0) break;
        if (next >= kLimit) {  // the table is full: start over
            w.put(kClear, width);
            width = 3;
            next = kFirst;
            longest = 1;
            continue;
        }
        if (next >= (1u << width) && width < 12) ++width;
        ++next;  // the run one longer
        longest = run + 1;
    }
    w.put(kEnd, width);
    return w.finish();
}

void putLe16(std::string& out, unsigned v) {
    out.push_back(char(v & 0xff));
    out.push_back(char((v >> 8) & 0xff));
}

// An animation of `frames` frames of width x height on a logical screen of 1 x 1.
std::string bigFramesGif(unsigned width, unsigned height, int frames) {
    std::string out = "GIF89a";
    putLe16(out, 1);
    putLe16(out, 1);
    out += std::string("\x80\x00\x00", 3);             // a global table of two colours
    out += std::string("\xff\xff\xff\x00\x00\x00", 6);  // white, black
    out += std::string("\x21\xff\x0bNETSCAPE2.0\x03\x01\x00\x00\x00", 19);  // loop forever
    const std::string data = constantLzw(uint64_t(width) * height);
    for (int i = 0; i < frames; ++i) {
        out += std::string("\x21\xf9\x04\x00\x0a\x00\x00\x00", 8);  // 0.1 s a frame
        out.push_back(',');
        putLe16(out, 0);
        putLe16(out, 0);
        putLe16(out, width);
        putLe16(out, height);
        out.push_back('\0');
        out.push_back('\2');  // minimum code size
        out += data;
    }
    out.push_back(';');
    return out;
}

// libjpeg's output, 64 KiB at a time, into a string reserved beforehand: no copy of the whole
// file on the way, which would count in the child's peak (it starts from this process's).
struct StringDestination {
    jpeg_destination_mgr manager{};
    std::string* out = nullptr;
    JOCTET buffer[1 << 16];

    static StringDestination& of(j_compress_ptr c) { return *reinterpret_cast<StringDestination*>(c->dest); }
    static void start(j_compress_ptr c) {
        auto& d = of(c);
        d.manager.next_output_byte = d.buffer;
        d.manager.free_in_buffer = sizeof d.buffer;
    }
    static boolean full(j_compress_ptr c) {
        auto& d = of(c);
        d.out->append(reinterpret_cast<const char*>(d.buffer), sizeof d.buffer);
        start(c);
        return TRUE;
    }
    static void finish(j_compress_ptr c) {
        auto& d = of(c);
        d.out->append(reinterpret_cast<const char*>(d.buffer), sizeof d.buffer - d.manager.free_in_buffer);
    }
};

// A baseline photo of width x height whose every pixel is a soft gradient plus strong noise,
// the same bytes on every run. At quality 98 the noise leaves little to compress: about 1.25
// bytes a pixel, as a camera's high-quality photo of a busy scene. Made a row at a time, so
// this process never holds the pixels whole.
std::string noisyJpeg(unsigned width, unsigned height) {
    constexpr int kQuality = 98, kNoise = 76;
    std::string out;
    out.reserve(24u << 20);
    StringDestination dest;
    dest.out = &out;
    dest.manager.init_destination = &StringDestination::start;
    dest.manager.empty_output_buffer = &StringDestination::full;
    dest.manager.term_destination = &StringDestination::finish;
    jpeg_compress_struct cinfo;
    jpeg_error_mgr err;
    cinfo.err = jpeg_std_error(&err);  // fixed, valid parameters: libjpeg has nothing to refuse
    jpeg_create_compress(&cinfo);
    cinfo.dest = &dest.manager;
    cinfo.image_width = width;
    cinfo.image_height = height;
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, kQuality, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    std::vector<JSAMPLE> row(size_t(width) * 3);
    uint32_t noise = 0x9e3779b9u;  // xorshift32
    while (cinfo.next_scanline < height) {
        const unsigned y = cinfo.next_scanline;
        for (unsigned x = 0; x < width; ++x)
            for (unsigned c = 0; c < 3; ++c) {
                noise ^= noise << 13;
                noise ^= noise >> 17;
                noise ^= noise << 5;
                const int base = c == 0 ? int(x * 255 / width) : c == 1 ? int(y * 255 / height) : 128;
                const int v = base + int(noise % (2 * kNoise + 1)) - kNoise;
                row[x * 3 + c] = JSAMPLE(std::clamp(v, 0, 255));
            }
        JSAMPROW rows[] = {row.data()};
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    return out;
}

// ---- the scenarios

enum class Swap {
    None,
    PostTexts,
    PngPictures,
    GifPictures,
    PromotionIcon,
    ProgressiveJpegPictures,
    ProgressiveJpegPromotionAndMaterials,
    PngPromotionAndMaterials,
    InterlacedPngPictures,
    LongGifPictures,
    ManyScanJpegPictures,
    LateHeaderJpegPictures,
    LargePngPictures,
    HugeJpegPictures,
};

struct Scenario {
    const char* name;
    Swap swap;
    size_t leastSwapped;  // how many replies must carry the hostile content (the tour shows ten pictures)
    const char* moreTour = "";      // steps played after kTour
    size_t leastOnMemberPages = 0;  // of leastSwapped, how many a member's posts list must carry
};

void PrintTo(const Scenario& scenario, std::ostream* out) { *out << scenario.name; }

bool endsWith(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

bool isPicture(const CannedReply& reply) { return reply.status == 200 && reply.contentType.rfind("image/", 0) == 0; }

std::vector<GifRect> wholeScreenFrames(int side, int count) { return std::vector<GifRect>(size_t(count), {0, 0, side, side}); }

struct Hostile {
    std::string png = razoz::test::flatPng(8000, 8000, 0);
    std::string gif = bigFramesGif(8000, 8000, 3);
    // Any decoder of it holds every coefficient of its 8192 x 8192 pixels, whatever size it gives.
    std::string progressiveJpeg = kit::files::read(RAZOZ_PROGRESSIVE_JPEG).value_or("");
    // Within the size a PNG from outside may declare: it decodes reduced to 2048 x 2048.
    std::string largePng = razoz::test::flatPng(4096, 4096, 0);
    // Within the size a PNG from outside may declare, but its rows come in seven passes.
    std::string interlacedPng = razoz::test::flatPng(4000, 4000, 0, true);
    // 200 frames of 480 x 480: each frame is small, the animation is not.
    std::string longGif = flatGif(480, 480, wholeScreenFrames(480, 200));
    // A 4000 x 3000 progressive photo whose last scan comes 40000 times.
    std::string manyScanJpeg = kit::files::read(RAZOZ_MANY_SCANS_JPEG).value_or("");
    // A plain 1600 x 1200 photo whose frame header comes after 4 MiB of application segments:
    // whatever measures it from its head must not read it all.
    std::string lateHeaderJpeg = [] {
        const auto photo = kit::Image::createRGBA(1600, 1200, std::vector<uint8_t>(size_t(1600) * 1200 * 4, 150));
        const std::string jpeg = photo ? photo->jpegData(0.8).value_or("") : "";
        if (jpeg.size() < 2) return std::string();
        std::string segment = "\xFF\xEF\xFF\xFF";  // APP15 of the largest length
        segment.resize(2 + 0xFFFF, '\0');
        std::string out = jpeg.substr(0, 2);
        for (int i = 0; i < 64; ++i) out += segment;
        return out + jpeg.substr(2);
    }();
    // A real 4000 x 3000 photo of about 15 MB, every byte of which a decoder must read, whatever
    // size it gives. Made on first use only: the other cases' processes (and their children's
    // peaks) never hold it.
    const std::string& hugeJpeg() const {
        static const std::string photo = noisyJpeg(4000, 3000);
        return photo;
    }
    // 200 KB of "<a", as the feed's XML carries it.
    std::string postText = [] {
        std::string s;
        s.reserve(500000);
        for (int i = 0; i < 100000; ++i) s += "&lt;a";
        return s;
    }();
};

const Hostile& hostile() {
    static const Hostile h;
    return h;
}

// Replaces every post's text in a feed reply; the number of posts replaced.
size_t swapPostTexts(std::string& body) {
    size_t swapped = 0;
    for (size_t at = body.find("<state>"); at != std::string::npos; at = body.find("<state>", at + 1)) {
        const size_t open = body.find("<content>", at);
        const size_t close = open == std::string::npos ? open : body.find("</content>", open);
        const size_t end = body.find("</state>", at);
        if (close == std::string::npos || close > end) continue;
        body.replace(open + 9, close - open - 9, hostile().postText);
        ++swapped;
    }
    return swapped;
}

// The home's promotion, the posters, the icons and the material centre's pictures: what the
// app once decoded on its main thread or without a budget.
bool isPromotionOrMaterial(const std::string& path) {
    if (path.rfind("/demo/promo/", 0) == 0) return true;
    for (const auto& kind : devserver::materialKinds())
        if (path.rfind("/" + std::string(kind.folder) + "/", 0) == 0) return true;
    return false;
}

struct Picture {
    const std::string* body;
    const char* type;
};

// The hostile picture a scenario serves in place of the picture at this path, if any.
std::optional<Picture> hostilePicture(Swap swap, const std::string& path) {
    const Hostile& h = hostile();
    switch (swap) {
        case Swap::PngPictures: return Picture{&h.png, "image/png"};
        case Swap::GifPictures: return Picture{&h.gif, "image/gif"};
        case Swap::PromotionIcon:
            if (!endsWith(path, "/campaign_icon.png")) return std::nullopt;
            return Picture{&h.png, "image/png"};
        case Swap::ProgressiveJpegPictures: return Picture{&h.progressiveJpeg, "image/jpeg"};
        case Swap::ProgressiveJpegPromotionAndMaterials:
            if (!isPromotionOrMaterial(path)) return std::nullopt;
            return Picture{&h.progressiveJpeg, "image/jpeg"};
        case Swap::PngPromotionAndMaterials:
            if (!isPromotionOrMaterial(path)) return std::nullopt;
            return Picture{&h.png, "image/png"};
        case Swap::InterlacedPngPictures: return Picture{&h.interlacedPng, "image/png"};
        case Swap::LongGifPictures: return Picture{&h.longGif, "image/gif"};
        case Swap::ManyScanJpegPictures:
            if (path.rfind("/demo/promo/", 0) == 0) return std::nullopt;  // every picture but the promotion
            return Picture{&h.manyScanJpeg, "image/jpeg"};
        case Swap::LateHeaderJpegPictures: return Picture{&h.lateHeaderJpeg, "image/jpeg"};
        case Swap::LargePngPictures:
            if (path.rfind("/demo/promo/", 0) == 0) return std::nullopt;  // every picture but the promotion
            return Picture{&h.largePng, "image/png"};
        case Swap::HugeJpegPictures: return Picture{&h.hugeJpeg(), "image/jpeg"};
        case Swap::None:
        case Swap::PostTexts: return std::nullopt;
    }
    return std::nullopt;
}

size_t swapContent(Swap swap, const RecordedRequest& request, CannedReply& reply) {
    if (swap == Swap::PostTexts) return reply.status == 200 ? swapPostTexts(reply.body) : 0;
    if (!isPicture(reply)) return 0;
    const auto picture = hostilePicture(swap, request.path);
    if (!picture) return 0;
    reply.body = *picture->body;
    reply.contentType = picture->type;
    return 1;
}

// ---- the app as a child process

struct AppRun {
    bool finished = false;  // false: killed after kKillAfterSeconds
    int exitStatus = -1;    // -1 when it did not exit by itself
    int signal = 0;
    double peakMb = 0;
    double seconds = 0;
    double cpuSeconds = 0;    // every thread's, user and system
    double quitSeconds = -1;  // from the summary line to the end; -1 when never seen
    std::string output;
};

bool showsSummary(const std::string& logPath) {
    const auto text = kit::files::read(logPath);
    return text && text->find("razoz: longest main-thread work ") != std::string::npos;
}

AppRun runApp(const std::string& home, const std::string& script, const std::string& shots,
              const std::string& logPath) {
    // Loopback only, never through a proxy.
    ChildEnvironment env({{"RAZOZ_HOME", home}, {"no_proxy", "*"}, {"NO_PROXY", "*"}});

    std::vector<std::string> args{RAZOZ_APP_BIN, "--headless", "--script", script, "--shots", shots};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), env.envp());
    posix_spawn_file_actions_destroy(&actions);
    AppRun run;
    if (spawned != 0) {
        run.output = std::string("cannot start ") + argv[0] + ": " + std::strerror(spawned);
        return run;
    }

    const auto start = std::chrono::steady_clock::now();
    const auto deadline = start + std::chrono::seconds(kKillAfterSeconds);
    std::optional<std::chrono::steady_clock::time_point> summarized;
    int status = 0;
    struct rusage usage {};
    for (;;) {
        const pid_t done = wait4(pid, &status, WNOHANG, &usage);
        if (done == pid) {
            run.finished = true;
            if (summarized)
                run.quitSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - *summarized).count();
            else if (showsSummary(logPath))
                run.quitSeconds = 0;  // within one look
            break;
        }
        if (!summarized && showsSummary(logPath)) summarized = std::chrono::steady_clock::now();
        if (done < 0 && errno != EINTR) break;
        if (std::chrono::steady_clock::now() >= deadline) {
            kill(pid, SIGKILL);
            while (wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
            }
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (WIFEXITED(status)) run.exitStatus = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) run.signal = WTERMSIG(status);
    // The child's high-water mark; it includes this process's size when it started, so it
    // errs on the high side.
    run.peakMb = double(usage.ru_maxrss) / 1024;
    run.cpuSeconds = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                     double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    run.output = kit::files::read(logPath).value_or("");
    return run;
}

// The app's own summary: how long its main thread worked at most in a row, and where (the
// step under way, as "<script> line N (<command>)", and the screen), then its longest
// stretches one a line, then the main thread's processor time in all. The script is named
// `kTour` in both, so a line of kTour is found by its number.
struct LongestWork {
    double seconds = -1;
    std::string where;                // the longest's
    std::vector<std::string> listed;  // "1. 0.310 s  a posted function at kTour line 40 (idle), on ..."
    double mainCpuSeconds = -1;       // -1: not reported
};

void nameTheTour(std::string& text, const std::string& scriptPath) {
    for (size_t at = text.find(scriptPath); at != std::string::npos; at = text.find(scriptPath, at))
        text.replace(at, scriptPath.size(), "kTour");
}

std::optional<LongestWork> longestWork(const std::string& output, const std::string& scriptPath) {
    const std::string tag = "razoz: longest main-thread work ";
    const size_t at = output.rfind(tag);
    if (at == std::string::npos) return std::nullopt;
    const size_t end = std::min(output.find('\n', at), output.size());
    const std::string line = output.substr(at + tag.size(), end - at - tag.size());
    LongestWork out;
    char* stop = nullptr;
    out.seconds = std::strtod(line.c_str(), &stop);
    if (stop == line.c_str()) return std::nullopt;
    const size_t open = line.find('(');
    out.where = open == std::string::npos ? "" : line.substr(open + 1, line.rfind(')') - open - 1);
    nameTheTour(out.where, scriptPath);
    // The numbered list that follows: "razoz:   1. 0.310 s  ...".
    const std::string item = "razoz:   ";
    for (size_t from = end + 1; from < output.size();) {
        const size_t next = std::min(output.find('\n', from), output.size());
        const std::string l = output.substr(from, next - from);
        from = next + 1;
        if (l.rfind("razoz: the ", 0) == 0) continue;
        if (l.rfind(item, 0) != 0 || l.size() <= item.size() || !std::isdigit(static_cast<unsigned char>(l[item.size()])))
            break;
        out.listed.push_back(l.substr(item.size()));
        nameTheTour(out.listed.back(), scriptPath);
    }
    const std::string cpuTag = "razoz: main-thread CPU ";
    if (const size_t cpu = output.find(cpuTag, end); cpu != std::string::npos) {
        const char* from = output.c_str() + cpu + cpuTag.size();
        char* stop = nullptr;
        const double seconds = std::strtod(from, &stop);
        if (stop != from) out.mainCpuSeconds = seconds;
    }
    return out;
}

std::string tail(const std::string& text, size_t lines) {
    size_t at = text.size();
    for (size_t n = 0; n <= lines && at > 0; ++n) at = text.rfind('\n', at - 1);
    return at == std::string::npos ? text : text.substr(at + 1);
}

std::string settingsFor(const std::string& host, const std::string& pictures) {
    std::string out = "{\n";
    for (const char* key : {"apiHostWifi", "apiHostCellular", "webHost", "feedbackHost", "materialHost", "iconHost",
                            "statisticsHost", "mapsHost"})
        out += std::string("  \"") + key + "\": \"" + host + "\",\n";
    for (const char* key : {"apiScheme", "webScheme", "materialScheme", "statisticsScheme"})
        out += std::string("  \"") + key + "\": \"http\",\n";
    for (const char* key : {"uploadHost", "devoHost", "tencentHost", "renrenHost", "qzoneHost", "albumUploadHost",
                            "freeCollageHost"})
        out += std::string("  \"") + key + "\": \"http://" + host + "\",\n";
    out += "  \"framesXmlUrls\": \"http://" + host + "/frames_xml/frames.xml\",\n";
    out += "  \"festivalFramesXmlUrl\": \"http://" + host + "/frames_xml/festival.xml\",\n";
    // Nothing answers mail on loopback: a mailed log fails at once.
    out += "  \"smtpRelay\": \"127.0.0.1\",\n";
    out += "  \"cameraPictureFolder\": \"" + pictures + "\"\n}\n";
    return out;
}

class HostileService : public testing::TestWithParam<Scenario> {
protected:
    void SetUp() override {
        std::string error;
        auto data = devserver::loadDemoData(RAZOZ_DEVSERVER_DATA_DIR, &error);
        ASSERT_TRUE(data) << error;
        auto feed = devserver::loadDemoFeed(RAZOZ_DEVSERVER_DATA_DIR, &error);
        ASSERT_TRUE(feed) << error;
        demo_ = std::make_unique<devserver::DevServer>(
            std::make_shared<const devserver::CatalogueService>(std::move(*data)),
            std::make_shared<const devserver::MaterialService>(kit::files::join(RAZOZ_DEVSERVER_DATA_DIR, "materials")));
        demo_->setFeed(std::move(*feed));
        ASSERT_TRUE(demo_->start(0, &error)) << error;

        const Swap swap = GetParam().swap;
        const int demoPort = demo_->port();
        server_.fallback([this, swap, demoPort](const RecordedRequest& request) {
            CannedReply reply = forward(request, demoPort);
            const size_t swapped = swapContent(swap, request, reply);
            swapped_ += swapped;
            if (request.path == devserver::FeedService::kMemberPosts) swappedOnMemberPages_ += swapped;
            return reply;
        });
    }

    void TearDown() override {
        if (demo_) demo_->stop();
    }

    // The demo service's reply, as it would answer the app (its links name the fixture server).
    static CannedReply forward(const RecordedRequest& request, int port) {
        httplib::Client client("127.0.0.1", port);
        client.set_connection_timeout(10);
        client.set_read_timeout(60);
        client.set_decompress(false);
        httplib::Headers headers;
        if (auto host = request.header("Host")) headers.emplace("Host", *host);
        const std::string type = request.header("Content-Type").value_or("");
        httplib::Result result = request.method == "POST" ? client.Post(request.target, headers, request.body, type)
                                                           : client.Get(request.target, headers);
        if (!result) return CannedReply::text("the demo service did not answer", 502);
        CannedReply reply;
        reply.status = result->status;
        reply.body = result->body;
        reply.contentType = result->get_header_value("Content-Type");
        if (result->has_header("Location")) reply.headers.emplace_back("Location", result->get_header_value("Location"));
        return reply;
    }

    TempHome home_;
    std::unique_ptr<devserver::DevServer> demo_;
    std::atomic<size_t> swapped_{0};  // before the server: its handler counts here
    std::atomic<size_t> swappedOnMemberPages_{0};
    FixtureServer server_;
};

TEST_P(HostileService, AppStaysBoundedAndTheTourGoesOn) {
    const Scenario& scenario = GetParam();
    if (scenario.swap == Swap::PngPictures || scenario.swap == Swap::PromotionIcon ||
        scenario.swap == Swap::PngPromotionAndMaterials) {
        // A tiny file that declares a huge picture.
        ASSERT_FALSE(hostile().png.empty());
        ASSERT_LT(hostile().png.size(), 16u * 1024);
    }
    if (scenario.swap == Swap::GifPictures) {
        ASSERT_LT(hostile().gif.size(), 256u * 1024);
    }
    if (scenario.swap == Swap::ProgressiveJpegPictures || scenario.swap == Swap::ProgressiveJpegPromotionAndMaterials) {
        ASSERT_FALSE(hostile().progressiveJpeg.empty()) << "no picture at " << RAZOZ_PROGRESSIVE_JPEG;
        ASSERT_LT(hostile().progressiveJpeg.size(), 2u * 1024 * 1024);
    }
    if (scenario.swap == Swap::InterlacedPngPictures) {
        ASSERT_LT(hostile().interlacedPng.size(), 64u * 1024);
    }
    if (scenario.swap == Swap::LongGifPictures) {
        ASSERT_LT(hostile().longGif.size(), 512u * 1024);
    }
    if (scenario.swap == Swap::LateHeaderJpegPictures) {
        // A picture as a whole read shows it, its frame header far past any head read of it.
        ASSERT_GT(hostile().lateHeaderJpeg.size(), 4u << 20);
        ASSERT_LT(hostile().lateHeaderJpeg.size(), 16u << 20);
        EXPECT_EQ(kit::pictureShownSize(hostile().lateHeaderJpeg), kit::Size(1600, 1200));
    }
    if (scenario.swap == Swap::ManyScanJpegPictures) {
        ASSERT_FALSE(hostile().manyScanJpeg.empty()) << "no picture at " << RAZOZ_MANY_SCANS_JPEG;
        ASSERT_LT(hostile().manyScanJpeg.size(), 2u * 1024 * 1024);
    }
    if (scenario.swap == Swap::HugeJpegPictures) {
        ASSERT_GT(hostile().hugeJpeg().size(), 12u << 20);
        ASSERT_LT(hostile().hugeJpeg().size(), 18u << 20);
        EXPECT_EQ(kit::pictureShownSize(hostile().hugeJpeg()), kit::Size(4000, 3000));
    }

    const std::string appHome = kit::files::join(home_.path(), "app");
    const std::string pictures = kit::files::join(appHome, "CameraPictures");
    ASSERT_TRUE(kit::files::makeDirectories(pictures));
    ASSERT_TRUE(kit::files::writeAtomic(kit::files::join(appHome, "settings.json"),
                                        settingsFor(server_.hostAndPort(), pictures), 0644, false));
    const std::string script = kit::files::join(home_.path(), "tour.txt");
    ASSERT_TRUE(kit::files::writeAtomic(script, std::string(kTour) + scenario.moreTour, 0644, false));

    const AppRun run = runApp(appHome, script, kit::files::join(home_.path(), "shots"),
                              kit::files::join(home_.path(), "app.log"));
    const std::optional<LongestWork> longest = longestWork(run.output, script);
    // For the record: what this run cost, and where its main thread worked longest.
    std::printf("[ %s ] peak %.0f MB, longest main-thread work %.2f s (%s), main-thread CPU %.1f s, whole-app CPU "
                "%.1f s, quit in %.2f s, %.0f s in all, %zu replies swapped\n",
                scenario.name, run.peakMb, longest ? longest->seconds : -1.0,
                longest ? longest->where.c_str() : "not reported", longest ? longest->mainCpuSeconds : -1.0,
                run.cpuSeconds, run.quitSeconds, run.seconds, swapped_.load());
    if (longest)
        for (const std::string& l : longest->listed) std::printf("[ %s ]   %s\n", scenario.name, l.c_str());

    ASSERT_TRUE(run.finished) << "still running after " << kKillAfterSeconds << " s (peak " << run.peakMb
                              << " MB so far); its last output:\n"
                              << tail(run.output, 20);
    EXPECT_EQ(run.exitStatus, 0) << "signal " << run.signal << "; the end of its output:\n" << tail(run.output, 20);
    EXPECT_GE(swapped_.load(), scenario.leastSwapped) << "the hostile content was not served";
    EXPECT_GE(swappedOnMemberPages_.load(), scenario.leastOnMemberPages) << "no member's page was asked";
    ASSERT_TRUE(longest) << tail(run.output, 20);
    if (kBoundsApply) {
        EXPECT_LT(run.peakMb, kPeakLimitMb);
        EXPECT_LT(longest->seconds, kLongestWorkLimitSeconds) << "in " << longest->where;
        EXPECT_LT(run.cpuSeconds, kWholeCpuLimitSeconds);
        EXPECT_GE(run.quitSeconds, 0) << "no summary line seen";
        EXPECT_LT(run.quitSeconds, kQuitLimitSeconds);
    }
}

INSTANTIATE_TEST_SUITE_P(
    ShortTour, HostileService,
    testing::Values(Scenario{"DemoReplies", Swap::None, 0}, Scenario{"LongPostTexts", Swap::PostTexts, 10},
                    Scenario{"HugePngPictures", Swap::PngPictures, 10},
                    Scenario{"HugeGifFramesOnATinyScreen", Swap::GifPictures, 10},
                    Scenario{"HugePromotionIcon", Swap::PromotionIcon, 1},
                    Scenario{"ProgressiveJpegPictures", Swap::ProgressiveJpegPictures, 10},
                    Scenario{"ProgressiveJpegPromotionAndMaterials", Swap::ProgressiveJpegPromotionAndMaterials, 5},
                    Scenario{"HugePngPromotionAndMaterials", Swap::PngPromotionAndMaterials, 5},
                    Scenario{"InterlacedPngPictures", Swap::InterlacedPngPictures, 10},
                    Scenario{"LongGifPictures", Swap::LongGifPictures, 10},
                    Scenario{"ManyScanJpegPictures", Swap::ManyScanJpegPictures, 10},
                    Scenario{"LateHeaderJpegPictures", Swap::LateHeaderJpegPictures, 10},
                    Scenario{"LargePngPictures", Swap::LargePngPictures, 10},
                    Scenario{"HugeJpegPictures", Swap::HugeJpegPictures, 10},
                    // A member's page asks ten posts at once: a page of ten long ones.
                    Scenario{"LongPostsOnAMemberPage", Swap::PostTexts, 20, kMemberPage, 10}),
    [](const testing::TestParamInfo<Scenario>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace razoz::test

#pragma once
// The one door for outside pictures: every reply, disk-cache copy or downloaded material a
// screen shows is asked for here, never decoded by the screen.
//
// - Decodes run on the door's own decoder threads, not the shared worker pool, so no pool task
//   ever waits for picture room.
// - All decodes in flight share one working-memory budget (kOutsideDecodingBytes); the bytes a
//   decode waiting for room holds count in it too. A decode that does not fit yet waits without
//   holding a thread; later ones may pass it, but only a few times, wherever it stands in line.
// - The same picture asked for again while it is on its way is decoded once, for every asker:
//   the same bytes, or the same file or cache entry unchanged (path, size and change time).
//   Once its answers have run, an ask decodes afresh.
// - Answers come on the asking thread's run loop (the main thread's, for screens), only while
//   the PictureAsks that asked lives. Dropping it, or asking anew for the same slot, drops the
//   answer, and stops the decode when nobody else waits for it.
// - A decode that fails in any way, a throw or lack of memory included, answers "no picture",
//   gives its room back, and leaves its thread working.
// - At quit every decode stops where it is, reading, waiting or decoding: quitting never waits
//   for a whole decode, and asks from then on are answered with nothing.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kit/graphics/Geometry.h"
#include "kit/graphics/Image.h"
#include "kit/graphics/OutsidePicture.h"

namespace kit {

// Where an outside picture comes from.
struct PictureSource {
    enum class Kind { Bytes, CacheEntry, File };
    Kind kind = Kind::Bytes;
    std::string name;  // the cache key or the path; for bytes, what names them (a URL), or empty
    std::shared_ptr<const std::string> bytes;
    bool removeFile = false;

    static PictureSource fromBytes(std::shared_ptr<const std::string> bytes, std::string name = {});
    static PictureSource fromBytes(std::string bytes, std::string name = {});
    // The shared disk cache's entry.
    static PictureSource fromCache(std::string key);
    // A file that came from outside; removed once read when asked to.
    static PictureSource fromFile(std::string path, bool removeOnceRead = false);
};

// How the picture is wanted.
struct PictureWish {
    uint64_t maxPixels = kOutsidePicturePixels;
    double scale = 1.0;
    // The screen pixels the picture is shown in (its view's size at the screen's scale): the
    // picture comes with no more pixels than cover them, its size in points unchanged
    // (decodeOutsidePicture). Empty: the budget alone bounds it. A shape gets the reduced
    // picture: give both only with a shape that keeps to its pixels (a crop of them).
    Size shownPixels;
    // Runs on a decoder thread with the decoded picture (a crop, a scale); must touch nothing of
    // a screen. Asks share a decode only when their shapes have the same non-empty name.
    std::function<ImagePtr(const ImagePtr&)> shape;
    std::string shapeName;
};

class PictureAsks {
public:
    using Done = std::function<void(const ImagePtr&)>;  // nullptr when there is no picture
    using FramesDone = std::function<void(const std::vector<GifFrame>&)>;

    PictureAsks();
    ~PictureAsks();
    PictureAsks(const PictureAsks&) = delete;
    PictureAsks& operator=(const PictureAsks&) = delete;

    // Asks from a thread with a run loop; done runs there. A slot names what the picture is for
    // (a cell, the big picture): a new ask for a slot replaces the one before it, whose answer
    // never comes. Asks without a slot are each their own.
    void ask(const PictureSource& source, const PictureWish& wish, Done done, const std::string& slot = {});
    // An outside GIF's first frames for playing, within maxPixels of frames (decodeOutsideGif).
    void askFrames(const PictureSource& source, uint64_t maxPixels, FramesDone done, const std::string& slot = {});

    // Shorthands: the disk cache's entry (shaped on the decoder thread when asked; asks share a
    // decode when their shape names agree), and a reply's body named by its address.
    void askCached(const std::string& key, uint64_t maxPixels, Done done,
                   std::function<ImagePtr(const ImagePtr&)> shape = {}, std::string shapeName = {});
    void askBytes(std::string name, std::shared_ptr<const std::string> bytes, uint64_t maxPixels, Done done);

    void cancel(const std::string& slot);
    void cancelAll();
    bool pending(const std::string& slot) const;
    size_t pendingCount() const;

    struct State;

private:
    void submit(const PictureSource& source, const PictureWish& wish, bool frames, Done done, FramesDone framesDone,
                const std::string& slot);

    std::shared_ptr<State> state_;
};

// The size a picture shows at, from its header alone (a JPEG's EXIF turn applied): nothing for
// bytes that are no picture an outside decode takes. A picture larger than its budget comes out
// smaller but of the same shape. Rows are measured with it before their pictures come.
std::optional<Size> pictureShownSize(std::string_view bytes);
// The same for the shared disk cache's entry under key, from the entry's first
// kShownSizeHeadBytes alone: nothing when the header lies past them.
inline constexpr size_t kShownSizeHeadBytes = 64 * 1024;
std::optional<Size> cachedPictureShownSize(const std::string& key);

// The door's own state, for tests and the quit path.
namespace outside_pictures {

struct Counts {
    uint64_t asked = 0;          // asks taken
    uint64_t started = 0;        // decodes run, each holding its room while it runs
    uint64_t shared = 0;         // asks answered by a decode another ask started
    uint64_t waitedForRoom = 0;  // decodes that had to wait for room before they started
    uint64_t passedOver = 0;     // times a later, smaller decode started before a waiting one
    uint64_t stopped = 0;        // decodes stopped or dropped because nobody waited any more
    uint64_t onCaller = 0;       // decodes run on the asking worker's own thread (decodeHere)
    uint64_t queued = 0;         // decodes waiting now, for a thread or for room
    uint64_t running = 0;        // decodes on a decoder thread now
    uint64_t bytesInFlight = 0;  // the room of running decodes and the bytes waiting ones hold
    uint64_t peakBytesInFlight = 0;
    uint64_t mostPassedOver = 0;  // the most times any one waiting decode was passed
    // Every decoder thread decodes, or waits with nothing it may start as things stand.
    bool quiet = true;
};
Counts counts();
// Zeroes the counts of events; the peak becomes what is in flight now.
void resetCounts();
// Blocks until `until` holds for the counts, looked at whenever they change.
void waitForCounts(const std::function<bool(const Counts&)>& until);
// The shared budget (kOutsideDecodingBytes unless set); returns the one before.
uint64_t setBudget(uint64_t bytes);
// Tests hold decodes at a stage with these: each runs with what the decode is of and the flag
// that tells it to stop (set when nobody waits any more, and at quit). An empty function for
// none. The read hook runs before the source is read, the decode hook once the decode holds
// its room, before it decodes.
using StageHook = std::function<void(const PictureSource&, const std::atomic<bool>& stop)>;
void setReadHook(StageHook hook);
void setDecodeHook(StageHook hook);
// Runs for each answer about to be posted, on the thread that posts it, under the door's lock
// with the asker's run loop held. It may throw: that answer is then lost, as when there is no
// memory to post it, and the door goes on.
void setAnswerHook(std::function<void()> hook);
// Stops every decode, reading, waiting or running, answers the waiting ones with nothing and
// joins the decoder threads; asks after it are answered with nothing. Runs at exit too. Tests may start the door again with restart().
void shutdown();
void restart();
// Decodes not answered yet: queued, running, or their answers not yet on their loops.
size_t busyCount();
// How many decoder threads the door runs.
size_t threadCount();

// For a worker's step that needs the picture before it goes on (a frame blended into a photo):
// decodes on the calling thread, never the main thread. Its room is counted in the shared
// budget but taken at once, even beside others, so the caller never waits for room; the door's
// own decodes wait for it instead. Stopped, giving nothing, when the app quits. Refused on the
// main thread before it touches its source.
ImagePtr decodeHere(const PictureSource& source, const PictureWish& wish);

}  // namespace outside_pictures

}  // namespace kit

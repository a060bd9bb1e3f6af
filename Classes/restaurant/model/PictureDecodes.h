#pragma once
// Outside pictures decoded for one screen on the worker pool, never on the main thread: a
// disk-cache entry, a downloaded file or bytes in hand, within a pixel budget, and shaped there
// too when asked (a crop, a scale). A key on its way is decoded once however many rows ask for
// it; every asker hears, in the order they asked, on the run loop of the thread that asked,
// and only while this object lives, so a screen that holds it may capture itself.
//
// Also what a row needs to be measured before its picture comes: the size from the header.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "kit/graphics/Geometry.h"
#include "kit/graphics/Image.h"

class PictureDecodes {
public:
    // Runs on a worker with the decoded picture; must touch nothing of the screen.
    using Shape = std::function<kit::ImagePtr(const kit::ImagePtr&)>;
    // The picture, or nullptr when the source is no picture (or is gone).
    using Done = std::function<void(const kit::ImagePtr&)>;

    PictureDecodes();
    ~PictureDecodes();
    PictureDecodes(const PictureDecodes&) = delete;
    PictureDecodes& operator=(const PictureDecodes&) = delete;

    // The shared disk cache's entry under key. Answers whether a decode started (false when
    // it was on its way already: done waits for that one). Decodes of one entry at other
    // budgets or shapes name themselves by a variant.
    bool decodeCached(const std::string& key, uint64_t maxPixels, Done done, Shape shape = {},
                      const std::string& variant = {});
    // A file that came from outside; removed once read when `removeFile`.
    bool decodeFile(const std::string& key, const std::string& path, bool removeFile, uint64_t maxPixels, Done done,
                    Shape shape = {});
    // Bytes in hand (a reply's body).
    bool decodeBytes(const std::string& key, std::shared_ptr<const std::string> bytes, uint64_t maxPixels, Done done,
                     Shape shape = {});

    // Whether the key (a variant's: variant, a space, the key) is on its way.
    bool pending(const std::string& key) const;
    size_t pendingCount() const;

    struct State;

private:
    bool start(const std::string& key, Done done, std::function<kit::ImagePtr()> work);
    std::shared_ptr<State> state_;
};

// The size a picture shows at, from its header alone (a JPEG's EXIF turn applied): nothing for
// bytes that are no picture an outside decode takes. A picture larger than its budget comes out
// smaller but of the same shape.
std::optional<kit::Size> pictureShownSize(std::string_view bytes);
// The same for the shared disk cache's entry under key.
std::optional<kit::Size> cachedPictureShownSize(const std::string& key);

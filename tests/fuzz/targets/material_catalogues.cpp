// Material catalogues from outside (the frame and the decoration JSON): the lists of a read
// catalogue line up, one index for one item in every list, and every key that becomes a file
// name is a plain name.
#include <string>
#include <string_view>

#include "Classes/HttpOperator/HttpOperator.h"
#include "kit/foundation/Files.h"
#include "tests/fuzz/FuzzTargets.h"

namespace razoz::fuzz {

namespace {

// Checked by hand besides the helper the readers use: no folder, no way up, nothing absolute.
bool plainName(std::string_view name) {
    return kit::files::isSafeName(name) && !name.empty() && name.find('/') == std::string_view::npos &&
           name != "." && name != ".." && name.find('\0') == std::string_view::npos;
}

}  // namespace

int materialCatalogues(const uint8_t* data, size_t size) {
    quietLog();
    const std::string body(reinterpret_cast<const char*>(data), size);

    const FrameCatalogue frames = HttpOperator::parseFrameCatalogue(body);
    const size_t n = frames.thumb.size();
    check(frames.name.size() == n && frames.frameID.size() == n && frames.tj_id.size() == n &&
              frames.framedownloadno.size() == n && frames.framedownloadtype.size() == n && frames.rec.size() == n,
          "the frame lists line up");
    for (size_t i = 0; i < n; ++i) {
        check(frames.rec.count(int(i)) == 1, "every frame has its files");
        check(plainName(frames.thumb[i]), "a frame's key is a plain name");
    }
    check(HttpOperator::parseFrameCatalogue(body) == frames, "a frame catalogue reads the same again");

    const auto decorations = HttpOperator::parseDecorateCatalogue(body);
    if (decorations) {
        const size_t m = decorations->decorate_thumb.size();
        check(decorations->decorate_tjid.size() == m && decorations->decorate_pic.size() == m &&
                  decorations->decorate_no.size() == m && decorations->decorate_type.size() == m &&
                  decorations->decorate_name.size() <= m && decorations->decorate_big_thumb.empty(),
              "the decoration lists line up");
        for (size_t i = 0; i < m; ++i) {
            check(plainName(decorations->decorate_thumb[i]), "a decoration's key is a plain name");
            check(!decorations->decorate_pic[i].empty(), "a decoration has its picture");
        }
    }
    check(HttpOperator::parseDecorateCatalogue(body) == decorations, "a decoration catalogue reads the same again");
    return 0;
}

}  // namespace razoz::fuzz

#ifdef RAZOZ_FUZZ_ENTRY
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return razoz::fuzz::materialCatalogues(data, size);
}
#endif

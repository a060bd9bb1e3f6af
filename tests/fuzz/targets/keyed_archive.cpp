// Archive files from outside (a damaged or foreign file in the home): one that opens archives
// again and opens as the same value.
#include <string_view>

#include "kit/foundation/Files.h"
#include "kit/foundation/KeyedArchive.h"
#include "tests/fuzz/FuzzTargets.h"

namespace razoz::fuzz {

int keyedArchive(const uint8_t* data, size_t size) {
    quietLog();
    const std::string path = kit::files::join(scratchDir(), "archive.json");
    const std::string copy = kit::files::join(scratchDir(), "archive-copy.json");
    check(kit::files::writeAtomic(path, std::string_view(reinterpret_cast<const char*>(data), size), 0600, false),
          "the input can be written");
    auto root = kit::KeyedArchive::unarchiveObjectWithFile(path);
    if (!root) return 0;
    check(kit::KeyedArchive::archiveRootObject(*root, copy), "an opened archive can be archived again");
    auto again = kit::KeyedArchive::unarchiveObjectWithFile(copy);
    check(again && again->toJson() == root->toJson(), "an archive opens again as the same value");
    return 0;
}

}  // namespace razoz::fuzz

#ifdef RAZOZ_FUZZ_ENTRY
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) { return razoz::fuzz::keyedArchive(data, size); }
#endif

// A defaults file from outside: whatever it holds, nothing in it is lost. A file that does not
// read stays as it is until a value is set; one that reads keeps its values through a write.
#include <string>
#include <string_view>

#include "kit/foundation/Files.h"
#include "kit/foundation/Paths.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/foundation/Value.h"
#include "tests/fuzz/FuzzTargets.h"

namespace razoz::fuzz {

namespace {

std::string jsonOf(const kit::ValueDict& dict) { return kit::Value(dict).toJson(); }

}  // namespace

int userDefaults(const uint8_t* data, size_t size) {
    quietLog();
    static const bool home = [] {
        kit::Paths::setHome(scratchDir());
        return kit::Paths::ensureLayout();
    }();
    check(home, "the scratch home can be laid out");
    const std::string input(reinterpret_cast<const char*>(data), size);
    const std::string path = kit::files::join(kit::Paths::preferences(), "fuzz.json");
    check(kit::files::writeAtomic(path, input, 0600, false), "the input can be written");

    kit::ValueDict before;
    {
        kit::UserDefaults defaults("fuzz");
        before = defaults.dictionaryRepresentation();
        defaults.synchronize();
        if (before.empty()) check(kit::files::read(path) == input, "a file without values is kept as it is");
        defaults.setString("fuzz.added", "值");
        check(defaults.synchronize(), "the defaults can be written");
    }
    kit::UserDefaults reread("fuzz");
    kit::ValueDict expected = before;
    expected["fuzz.added"] = kit::Value("值");
    check(jsonOf(reread.dictionaryRepresentation()) == jsonOf(expected), "written defaults read back with every value");
    return 0;
}

}  // namespace razoz::fuzz

#ifdef RAZOZ_FUZZ_ENTRY
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) { return razoz::fuzz::userDefaults(data, size); }
#endif

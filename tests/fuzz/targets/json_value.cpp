// JSON text from outside: a value that reads writes back as text that reads as the same value.
#include <string_view>

#include "kit/foundation/Value.h"
#include "tests/fuzz/FuzzTargets.h"

namespace razoz::fuzz {

int jsonValue(const uint8_t* data, size_t size) {
    quietLog();
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    auto value = kit::Value::fromJson(text);
    if (!value) return 0;
    // Compared as text: a NaN is never equal to itself as a value.
    const std::string written = value->toJson();
    auto again = kit::Value::fromJson(written);
    check(again.has_value(), "the JSON a value writes reads back");
    check(again->toJson() == written, "a value reads back as itself");
    auto pretty = kit::Value::fromJson(value->toJson(true));
    check(pretty && pretty->toJson() == written, "the pretty JSON of a value reads back as itself");
    return 0;
}

}  // namespace razoz::fuzz

#ifdef RAZOZ_FUZZ_ENTRY
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) { return razoz::fuzz::jsonValue(data, size); }
#endif

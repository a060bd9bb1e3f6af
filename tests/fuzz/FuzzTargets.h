#pragma once
// The fuzz targets: each takes one input of outside bytes through a parser and checks what
// must hold for any input (a broken check aborts, naming itself). libFuzzer reaches each one
// through the LLVMFuzzerTestOneInput of its own file (built with RAZOZ_FUZZ); the replay test
// calls the same functions on every committed corpus and crash input.
#include <cstddef>
#include <cstdint>
#include <string>

namespace razoz::fuzz {

using Entry = int (*)(const uint8_t* data, size_t size);

int imageDecode(const uint8_t* data, size_t size);   // kit::Image from JPEG, PNG or GIF bytes
int feedReaders(const uint8_t* data, size_t size);   // restaurant and catalogue feeds, whole and chunked
int jsonValue(const uint8_t* data, size_t size);     // kit::Value::fromJson
int keyedArchive(const uint8_t* data, size_t size);  // kit::KeyedArchive from a file
int userDefaults(const uint8_t* data, size_t size);  // kit::UserDefaults from its file
int urlEncoding(const uint8_t* data, size_t size);   // kit::url escapes and conversions
int postText(const uint8_t* data, size_t size);      // post text, HTML references, UTF-8 repair

struct Target {
    const char* name;  // also the folder of its corpus and crash inputs
    Entry entry;
};
inline constexpr Target kTargets[] = {
    {"image_decode", &imageDecode}, {"feed_readers", &feedReaders}, {"json_value", &jsonValue},
    {"keyed_archive", &keyedArchive}, {"user_defaults", &userDefaults}, {"url_encoding", &urlEncoding},
    {"post_text", &postText},
};

// Aborts with `what` when `ok` is false: the fuzzer keeps the input, the replay names it.
void check(bool ok, const char* what);
// Silences kit's log (every bad input logs a line); once per process.
void quietLog();
// A private folder for the targets that read files, removed at exit.
const std::string& scratchDir();

}  // namespace razoz::fuzz

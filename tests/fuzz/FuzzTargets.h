#pragma once
// The fuzz targets: each takes one input of outside bytes through a parser and checks what
// must hold for any input (a broken check aborts, naming itself). libFuzzer reaches each one
// through the LLVMFuzzerTestOneInput of its own file (built with RAZOZ_FUZZ); the replay test
// calls the same functions on every committed corpus and crash input.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace razoz::fuzz {

using Entry = int (*)(const uint8_t* data, size_t size);

int imageDecode(const uint8_t* data, size_t size);   // kit::Image from JPEG, PNG or GIF bytes
int feedReaders(const uint8_t* data, size_t size);   // restaurant and catalogue feeds, whole and chunked
int jsonValue(const uint8_t* data, size_t size);     // kit::Value::fromJson
int keyedArchive(const uint8_t* data, size_t size);  // kit::KeyedArchive from a file
int userDefaults(const uint8_t* data, size_t size);  // kit::UserDefaults from its file
int urlEncoding(const uint8_t* data, size_t size);   // kit::url escapes and conversions
int postText(const uint8_t* data, size_t size);      // post text, HTML references, UTF-8 repair
int xmlReplies(const uint8_t* data, size_t size);    // whole-document replies read through ShellXml
int postMarkup(const uint8_t* data, size_t size);    // post text made into the label's XHTML
int materialCatalogues(const uint8_t* data, size_t size);  // frame and decoration catalogue JSON
int recordFeeds(const uint8_t* data, size_t size);   // reply, topic and coupon feeds, whole and chunked
int oauthSigning(const uint8_t* data, size_t size);  // OAuth 1.0a base strings and signatures
int htmlPage(const uint8_t* data, size_t size);      // web pages: text blocks, links and forms

struct Target {
    const char* name;  // also the folder of its corpus and crash inputs
    Entry entry;
};
inline constexpr Target kTargets[] = {
    {"image_decode", &imageDecode}, {"feed_readers", &feedReaders}, {"json_value", &jsonValue},
    {"keyed_archive", &keyedArchive}, {"user_defaults", &userDefaults}, {"url_encoding", &urlEncoding},
    {"post_text", &postText}, {"xml_replies", &xmlReplies}, {"post_markup", &postMarkup},
    {"material_catalogues", &materialCatalogues}, {"record_feeds", &recordFeeds}, {"oauth_signing", &oauthSigning},
    {"html_page", &htmlPage},
};

// Aborts with `what` when `ok` is false: the fuzzer keeps the input, the replay names it.
void check(bool ok, const char* what);
// Silences kit's log (every bad input logs a line); once per process.
void quietLog();
// Silences libxml2's own messages on stderr (the readers hear of every error); once per process.
void quietXml();
// The pieces a streamed reply is fed in: whole; a byte at a time (a few bytes for long
// inputs); pieces of 1-64 bytes drawn from the input's length, so a failing input always
// splits the same way.
using Chunks = std::vector<std::string_view>;
std::vector<Chunks> chunkings(std::string_view bytes);
// A private folder for the targets that read files, removed at exit.
const std::string& scratchDir();

}  // namespace razoz::fuzz

/*
 * Shared helpers for the fuzz targets: check aborts with a message, the two quiet functions
 * install do-nothing message handlers once per process, chunkings splits an input the same way
 * every time, and scratchDir makes one private temporary folder and removes it at exit.
 */
#include <libxml/xmlerror.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "kit/foundation/Files.h"
#include "kit/foundation/Log.h"
#include "tests/fuzz/FuzzTargets.h"

namespace razoz::fuzz {

void check(bool ok, const char* what) {
    if (ok) return;
    std::fprintf(stderr, "fuzz check failed: %s\n", what);
    // Aborting ends the run, so the fuzzer keeps the input and the replay reports the failed
    // check's text.
    std::abort();
}

void quietLog() {
    // A function-local static is initialised only once, even when called from several threads, so
    // the sink is installed a single time.
    static const bool once = [] {
        kit::Log::setSink([](kit::Log::Level, const std::string&) {});
        return true;
    }();
    (void)once;
}

std::vector<Chunks> chunkings(std::string_view bytes) {
    std::vector<Chunks> out{{bytes}};
    Chunks small, uneven;
    // Inputs of up to 1024 bytes are fed one byte at a time; longer ones go in 7-byte pieces.
    const size_t step = bytes.size() <= 1024 ? 1 : 7;
    for (size_t at = 0; at < bytes.size(); at += step) small.push_back(bytes.substr(at, step));
    // The seed depends only on the input's length, so a given input always splits the same way.
    uint32_t state = uint32_t(bytes.size()) * 2654435761u + 1;
    for (size_t at = 0; at < bytes.size();) {
        state = state * 1664525u + 1013904223u;
        // The high bits of the state give a piece length from 1 to 64; the final substr is cut
        // short at the input's end.
        const size_t n = 1 + (state >> 16) % 64;
        uneven.push_back(bytes.substr(at, n));
        at += n;
    }
    out.push_back(std::move(small));
    out.push_back(std::move(uneven));
    return out;
}

namespace {

void ignoreXmlMessage(void*, const char*, ...) {}

}  // namespace

void quietXml() {
    static const bool once = [] {
        xmlSetGenericErrorFunc(nullptr, &ignoreXmlMessage);
        return true;
    }();
    (void)once;
}

const std::string& scratchDir() {
    // Kept for the whole process: the exit handler that removes the folder still reads it.
    static const std::string* dir = [] {
        const char* tmp = std::getenv("TMPDIR");
        // An unset or empty TMPDIR falls back to /tmp.
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/razoz-fuzz-XXXXXX";
        // mkdtemp makes the folder and writes the chosen name over the XXXXXX in the pattern
        // itself.
        check(::mkdtemp(pattern.data()) != nullptr, "a scratch folder can be made");
        auto* made = new std::string(pattern);
        // Registering the handler only records it; when it runs at exit, scratchDir returns the
        // name already made.
        std::atexit([] { kit::files::removeAll(scratchDir()); });
        return made;
    }();
    return *dir;
}

}  // namespace razoz::fuzz

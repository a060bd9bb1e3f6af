#include "Classes/restaurant/model/SaxPushParser.h"

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlerror.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "kit/ui/XmlReady.h"

namespace {

xmlParserCtxtPtr contextOf(void* context) { return static_cast<xmlParserCtxtPtr>(context); }

}  // namespace

struct SaxPushParser::Callbacks {
    static SaxPushParser& parserOf(void* ctx) { return *static_cast<SaxPushParser*>(ctx); }

    static void structuredError(void* ctx, xmlErrorPtr error) {
        if (error && error->level < XML_ERR_ERROR) return;  // warnings do not fail a reply
        parserOf(ctx).fail();
    }

    // libxml2 tells of bytes that do not decode through its generic channel, not the
    // document's: they fail the document too, and never reach standard error.
    static void genericError(void* ctx, const char*, ...) { parserOf(ctx).fail(); }
};

void SaxPushParser::open(const Hooks& hooks) {
    static_assert(std::is_same_v<Byte, xmlChar>);
    xmlSAXHandler sax;
    std::memset(&sax, 0, sizeof sax);
    sax.initialized = XML_SAX2_MAGIC;
    sax.startElementNs = hooks.start;
    sax.endElementNs = hooks.end;
    sax.characters = hooks.text;
    sax.cdataBlock = hooks.text;
    sax.serror = &Callbacks::structuredError;
    kit::xmlReady();
    xmlParserCtxtPtr context = xmlCreatePushParserCtxt(&sax, this, nullptr, 0, nullptr);
    if (context) xmlCtxtUseOptions(context, XML_PARSE_NONET);
    context_ = context;
}

SaxPushParser::~SaxPushParser() {
    if (context_) xmlFreeParserCtxt(contextOf(context_));
}

void SaxPushParser::feed(std::string_view bytes) {
    if (!context_ || failed_ || ended_ || bytes.empty()) return;
    if (!pending_.empty()) {
        const size_t take = std::min(kBlockSize - pending_.size(), bytes.size());
        pending_.append(bytes.substr(0, take));
        bytes.remove_prefix(take);
        if (pending_.size() < kBlockSize) return;
        parse(pending_.data(), pending_.size(), false);
        pending_.clear();
    }
    // Whole blocks go straight from the caller's bytes.
    while (bytes.size() >= kBlockSize && !failed_) {
        parse(bytes.data(), kBlockSize, false);
        bytes.remove_prefix(kBlockSize);
    }
    if (!failed_) pending_.assign(bytes);
}

void SaxPushParser::flush() {
    if (!context_ || failed_ || ended_ || pending_.empty()) return;
    parse(pending_.data(), pending_.size(), false);
    pending_.clear();
}

bool SaxPushParser::end() {
    if (ended_) return !failed_;
    ended_ = true;
    if (!context_) {
        fail();
        return false;
    }
    if (!failed_) parse(pending_.data(), pending_.size(), true);
    pending_.clear();
    pending_.shrink_to_fit();
    xmlParserCtxtPtr ctx = contextOf(context_);
    if (!failed_ && !ctx->wellFormed) fail();
    // Bytes that never decoded (a character cut off at the end) are not a clean end either.
    if (!failed_ && ctx->input && ctx->input->buf && ctx->input->buf->raw && xmlBufUse(ctx->input->buf->raw) > 0)
        fail();
    return !failed_;
}

void SaxPushParser::parse(const char* bytes, size_t size, bool last) {
    xmlParserCtxtPtr ctx = contextOf(context_);
    // The generic channel is the thread's own: borrowed for the call and given back.
    void* const savedContext = xmlGenericErrorContext;
    const xmlGenericErrorFunc savedFunc = xmlGenericError;
    xmlSetGenericErrorFunc(this, &Callbacks::genericError);
    const int rc = xmlParseChunk(ctx, size ? bytes : nullptr, static_cast<int>(size), last ? 1 : 0);
    xmlSetGenericErrorFunc(savedContext, savedFunc);
    // The parser's own verdict, whether or not it told any channel.
    if (rc != 0) fail();
}

int SaxPushParser::kindOf(const void* name) {
    size_t slot = slotOf(name);
    for (;; slot = (slot + 1) & (kKnownNames - 1)) {
        KnownName& known = known_[slot];
        if (known.name == name) return known.kind;
        if (!known.name) break;
    }
    const int kind = handler_.elementKind(static_cast<const char*>(name));
    // A document of many names asks again for the ones past the table.
    if (knownCount_ < kKnownNames / 4 * 3) {
        known_[slot] = {name, kind};
        ++knownCount_;
    }
    return kind;
}

void SaxPushParser::fail() {
    if (failed_) return;
    // No more is fed, and whatever the parser still says in this call goes nowhere.
    failed_ = true;
    handler_.error();
}

#include "Classes/restaurant/SaxPushParser.h"

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlerror.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace {

xmlParserCtxtPtr contextOf(void* context) { return static_cast<xmlParserCtxtPtr>(context); }

}  // namespace

struct SaxPushParser::Callbacks {
    static SaxPushParser& parserOf(void* ctx) { return *static_cast<SaxPushParser*>(ctx); }

    static void startElement(void* ctx, const xmlChar* localname, const xmlChar* prefix, const xmlChar*, int,
                             const xmlChar**, int, int, const xmlChar**) {
        SaxPushParser& p = parserOf(ctx);
        if (p.failed_) return;
        const int kind = p.kindOf(localname);
        p.open_.push_back(kind);
        p.handler_.startElement(kind, prefix != nullptr);
    }

    static void endElement(void* ctx, const xmlChar* localname, const xmlChar* prefix, const xmlChar*) {
        SaxPushParser& p = parserOf(ctx);
        if (p.failed_) return;
        // Ends match starts in a document that has not failed: the kind is the innermost open.
        int kind;
        if (p.open_.empty()) {
            kind = p.kindOf(localname);
        } else {
            kind = p.open_.back();
            p.open_.pop_back();
        }
        p.handler_.endElement(kind, prefix != nullptr);
    }

    static void characters(void* ctx, const xmlChar* ch, int len) {
        SaxPushParser& p = parserOf(ctx);
        if (len > 0 && !p.failed_)
            p.handler_.characters(std::string_view(reinterpret_cast<const char*>(ch), static_cast<size_t>(len)));
    }

    static void structuredError(void* ctx, xmlErrorPtr error) {
        if (error && error->level < XML_ERR_ERROR) return;  // warnings do not fail a reply
        parserOf(ctx).fail();
    }

    // libxml2 tells of bytes that do not decode through its generic channel, not the
    // document's: they fail the document too, and never reach standard error.
    static void genericError(void* ctx, const char*, ...) { parserOf(ctx).fail(); }
};

SaxPushParser::SaxPushParser(Handler& handler) : handler_(handler) {
    xmlSAXHandler sax;
    std::memset(&sax, 0, sizeof sax);
    sax.initialized = XML_SAX2_MAGIC;
    sax.startElementNs = &Callbacks::startElement;
    sax.endElementNs = &Callbacks::endElement;
    sax.characters = &Callbacks::characters;
    sax.cdataBlock = &Callbacks::characters;
    sax.serror = &Callbacks::structuredError;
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
    // Names lie side by side in the dictionary's pool: a multiplicative hash spreads them.
    const auto bits = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(name));
    size_t slot = static_cast<size_t>((bits * 0x9E3779B97F4A7C15ull) >> 58);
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

#include "Classes/restaurant/SaxPushParser.h"

#include <libxml/parser.h>
#include <libxml/xmlerror.h>

#include <cstring>

namespace {

SaxPushParser::Handler& handlerOf(void* ctx) { return *static_cast<SaxPushParser::Handler*>(ctx); }

std::string_view nameOf(const xmlChar* name) { return reinterpret_cast<const char*>(name); }

void startElement(void* ctx, const xmlChar* localname, const xmlChar* prefix, const xmlChar*, int, const xmlChar**,
                  int, int, const xmlChar**) {
    handlerOf(ctx).startElement(nameOf(localname), prefix != nullptr);
}

void endElement(void* ctx, const xmlChar* localname, const xmlChar* prefix, const xmlChar*) {
    handlerOf(ctx).endElement(nameOf(localname), prefix != nullptr);
}

void characters(void* ctx, const xmlChar* ch, int len) {
    if (len > 0) handlerOf(ctx).characters(std::string_view(reinterpret_cast<const char*>(ch), static_cast<size_t>(len)));
}

void structuredError(void* ctx, xmlErrorPtr error) {
    if (error && error->level < XML_ERR_ERROR) return;  // warnings do not fail a reply
    handlerOf(ctx).error();
}

xmlParserCtxtPtr contextOf(void* context) { return static_cast<xmlParserCtxtPtr>(context); }

}  // namespace

SaxPushParser::SaxPushParser(Handler& handler) {
    xmlSAXHandler sax;
    std::memset(&sax, 0, sizeof sax);
    sax.initialized = XML_SAX2_MAGIC;
    sax.startElementNs = &startElement;
    sax.endElementNs = &endElement;
    sax.characters = &characters;
    sax.cdataBlock = &characters;
    sax.serror = &structuredError;
    xmlParserCtxtPtr context = xmlCreatePushParserCtxt(&sax, &handler, nullptr, 0, nullptr);
    if (context) xmlCtxtUseOptions(context, XML_PARSE_NONET);
    context_ = context;
}

SaxPushParser::~SaxPushParser() {
    if (context_) xmlFreeParserCtxt(contextOf(context_));
}

void SaxPushParser::feed(std::string_view bytes) {
    if (context_ && !bytes.empty()) xmlParseChunk(contextOf(context_), bytes.data(), static_cast<int>(bytes.size()), 0);
}

bool SaxPushParser::end() {
    if (!context_) return false;
    xmlParseChunk(contextOf(context_), nullptr, 0, 1);
    return contextOf(context_)->wellFormed != 0;
}

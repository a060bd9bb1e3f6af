#pragma once
// A streaming XML parser for feed replies: bytes go in, in any chunks, and the handler hears of
// each element and its text as they complete. Replies never pull in anything from outside.
//
// Any error fails the whole document: a syntax error, bytes that do not decode in the declared
// encoding (or an encoding that is not known), bytes left undecoded at the end. The parser then
// stops and the handler hears nothing more. What the handler hears, error included, depends
// only on the bytes, never on where the chunks broke: the parser takes them in blocks of
// kBlockSize whatever chunks they came in.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

class SaxPushParser {
public:
    class Handler {
    public:
        virtual ~Handler() = default;
        // The handler's own number for elements of this local name (the field it fills, say),
        // given back with each start and end of one. Asked about once for each name in a
        // document, so the handler never compares names per element.
        virtual int elementKind(std::string_view name) = 0;
        // `prefixed`: the element carries a namespace prefix.
        virtual void startElement(int kind, bool prefixed) = 0;
        virtual void endElement(int kind, bool prefixed) = 0;
        // Text and CDATA, never empty.
        virtual void characters(std::string_view text) = 0;
        // The document failed (warnings are not errors): called once, and last.
        virtual void error() = 0;
    };

    // Small enough that the first records of a slow reply reach the handler early, large
    // enough that the parser's own cost per call does not count.
    static constexpr size_t kBlockSize = 4096;

    explicit SaxPushParser(Handler& handler);
    ~SaxPushParser();
    SaxPushParser(const SaxPushParser&) = delete;
    SaxPushParser& operator=(const SaxPushParser&) = delete;

    // False when the parser could not be made; feeding it then does nothing.
    bool isOpen() const { return context_ != nullptr; }
    void feed(std::string_view bytes);
    // The bytes held back for the next block go to the parser now: for a reply that gets no
    // more (its download failed), so that what arrived before the break still counts.
    void flush();
    // The document ends. False when it failed, now or before.
    bool end();
    bool failed() const { return failed_; }

private:
    struct Callbacks;

    void parse(const char* bytes, size_t size, bool last);
    void fail();
    int kindOf(const void* name);

    // Element kinds by the address of their name. libxml2 hands every element name out of the
    // document's name dictionary, which keeps one address per name for the parser's life.
    struct KnownName {
        const void* name = nullptr;
        int kind = 0;
    };
    static constexpr size_t kKnownNames = 64;  // 2^6, as the hash gives six bits; kept at most 3/4 full
    KnownName known_[kKnownNames];
    size_t knownCount_ = 0;
    std::vector<int> open_;  // the kinds of the elements open now, innermost last

    Handler& handler_;
    void* context_ = nullptr;
    std::string pending_;  // the start of the next block
    bool failed_ = false;
    bool ended_ = false;
};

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
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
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

    // The parser calls the handler's own type directly, so its element and text calls can be
    // inlined: they come dozens of times a record.
    template <class H>
    explicit SaxPushParser(H& handler) : handler_(handler) {
        static_assert(std::is_base_of_v<Handler, H>);
        open(Hooks{&startOf<H>, &endOf<H>, &textOf<H>});
    }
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
    using Byte = unsigned char;  // the parser's character type
    struct Hooks {
        void (*start)(void*, const Byte*, const Byte*, const Byte*, int, const Byte**, int, int, const Byte**);
        void (*end)(void*, const Byte*, const Byte*, const Byte*);
        void (*text)(void*, const Byte*, int);
    };

    template <class H>
    static void startOf(void* ctx, const Byte* localname, const Byte* prefix, const Byte*, int, const Byte**, int, int,
                        const Byte**) {
        SaxPushParser& p = *static_cast<SaxPushParser*>(ctx);
        if (p.failed_) return;
        const int kind = p.kindOfName(localname);
        p.open_.push_back(kind);
        static_cast<H&>(p.handler_).H::startElement(kind, prefix != nullptr);
    }

    template <class H>
    static void endOf(void* ctx, const Byte* localname, const Byte* prefix, const Byte*) {
        SaxPushParser& p = *static_cast<SaxPushParser*>(ctx);
        if (p.failed_) return;
        // Ends match starts in a document that has not failed: the kind is the innermost open.
        int kind;
        if (p.open_.empty()) {
            kind = p.kindOfName(localname);
        } else {
            kind = p.open_.back();
            p.open_.pop_back();
        }
        static_cast<H&>(p.handler_).H::endElement(kind, prefix != nullptr);
    }

    template <class H>
    static void textOf(void* ctx, const Byte* ch, int len) {
        SaxPushParser& p = *static_cast<SaxPushParser*>(ctx);
        if (len > 0 && !p.failed_)
            static_cast<H&>(p.handler_).H::characters(
                std::string_view(reinterpret_cast<const char*>(ch), static_cast<size_t>(len)));
    }

    void open(const Hooks& hooks);

    // The kind of a name seen before is found at its first probe nearly always.
    int kindOfName(const void* name) {
        const KnownName& first = known_[slotOf(name)];
        return first.name == name ? first.kind : kindOf(name);
    }
    static size_t slotOf(const void* name) {
        // Names lie side by side in the dictionary's pool: a multiplicative hash spreads them.
        const auto bits = static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(name));
        return static_cast<size_t>((bits * 0x9E3779B97F4A7C15ull) >> 58);
    }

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

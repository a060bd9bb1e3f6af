#pragma once
// A streaming XML parser for feed replies: bytes go in, in any chunks, and the handler hears of
// each element and its text as they complete. Replies never pull in anything from outside.
#include <string_view>

class SaxPushParser {
public:
    class Handler {
    public:
        virtual ~Handler() = default;
        // `prefixed`: the element carries a namespace prefix.
        virtual void startElement(std::string_view name, bool prefixed) = 0;
        virtual void endElement(std::string_view name, bool prefixed) = 0;
        // Text and CDATA, never empty.
        virtual void characters(std::string_view text) = 0;
        // An error the parser reports (warnings are not errors); one document may bring several.
        virtual void error() = 0;
    };

    explicit SaxPushParser(Handler& handler);
    ~SaxPushParser();
    SaxPushParser(const SaxPushParser&) = delete;
    SaxPushParser& operator=(const SaxPushParser&) = delete;

    // False when the parser could not be made; feeding it then does nothing.
    bool isOpen() const { return context_ != nullptr; }
    void feed(std::string_view bytes);
    // The document ends. False when it could not be parsed or was not well formed.
    bool end();

private:
    void* context_ = nullptr;
};

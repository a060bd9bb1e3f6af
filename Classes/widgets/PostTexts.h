#pragma once
// Post texts made ready for their rows off the main thread: a text's markup is made and read,
// and laid out at the row's width, on a worker, then handed to the main loop, so that a post of
// any length costs the main thread no more than a short one. A row shows what it showed when
// this was done on the main thread: the same markup, read and laid out the same way (the text
// layer bounds what a layout is given either way).
//
// The texts of a page no larger than kMadeHereBytes are made here (makeHere), as they always
// were: an ordinary page costs little, and shows in the same turn as before. Only a larger
// page's wait for workers.
//
// One per screen, used on the main thread. Texts are held by key until clear(); an answer
// that comes after clear(), or once this is gone, is dropped.
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "kit/ui/StyledText.h"

namespace kit {
class WorkerPool;
}

struct PostText {
    std::string markup;    // the styled-text XHTML the post's text became
    kit::StyledText text;  // read from it, laid out at the width in the font
    double height() const { return text.size().height; }
};

class PostTexts {
public:
    // The markup of a post's text. It runs on a worker: it must touch no shared state.
    using Markup = std::function<std::string(std::string_view text)>;
    // A page of posts up to this size (a feed page is some 9 KB) has its texts made here.
    static constexpr size_t kMadeHereBytes = 16 * 1024;

    // Laid out at `width` in `font`, the width and font of the rows' label.
    PostTexts(Markup markup, kit::Font font, double width);
    // On `pool` (tests); the shared pool otherwise.
    PostTexts(Markup markup, kit::Font font, double width, kit::WorkerPool& pool);
    ~PostTexts();
    PostTexts(const PostTexts&) = delete;
    PostTexts& operator=(const PostTexts&) = delete;

    // Told on the main thread of every text that came from a worker, by key.
    void setReady(std::function<void(const std::string& key)> ready);
    // Makes the text under `key` ready unless it is held or on its way. A pool that refuses
    // work (the app is quitting) leaves it to be made here and now, and no one is told.
    void ask(const std::string& key, std::string text);
    // Makes the text under `key` here and now unless it is held or on its way.
    void makeHere(const std::string& key, std::string_view text);
    // The text under the key; nullptr while it is on its way or was never asked. A text whose
    // making failed is held empty.
    const PostText* find(const std::string& key) const;
    // Forgets every text, held or on its way.
    void clear();
    // Texts on their way.
    size_t pendingCount() const;

    // What a worker does for one text, on the calling thread.
    static PostText make(const Markup& markup, std::string_view text, const kit::Font& font, double width);
    // The label's text of some markup: the markup read, or as plain text when it does not parse.
    static kit::StyledText styled(std::string_view markup);

    struct State;  // shared with the workers' answers

private:
    std::shared_ptr<State> state_;
};

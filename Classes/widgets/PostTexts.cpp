/*
 * Keeps post texts laid out by key and makes them on workers. ask() posts a task that builds the
 * text and posts the result to the main loop, where the key moves from pending to held and the
 * ready callback is told. A shared atomic generation ties each task to the moment it was asked:
 * clear() and the destructor advance it, so tasks not yet started skip their work and late answers
 * are dropped. makeHere() and a refused post build the text on the calling thread instead.
 */
#include "Classes/widgets/PostTexts.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <set>
#include <utility>

#include "kit/foundation/Log.h"
#include "kit/foundation/RunLoop.h"
#include "kit/foundation/WorkerPool.h"

using namespace kit;

// Main thread only, but for `generation`, which workers read.
struct PostTexts::State {
    Markup markup;
    Font font;
    double width = 0;
    WorkerPool* pool = nullptr;
    std::function<void(const std::string&)> ready;
    // Texts held as shared const pointers, so an answer hands over the worker's text without
    // copying it.
    std::map<std::string, std::shared_ptr<const PostText>> held;
    // Keys asked of a worker whose answer has not yet arrived.
    std::set<std::string> pending;
    // Moves on at clear() and when the owner goes: an answer of another generation is
    // dropped, and a task not started yet is skipped.
    std::shared_ptr<std::atomic<uint64_t>> generation = std::make_shared<std::atomic<uint64_t>>(0);
};

namespace {

// A text that cannot be made (no memory for it) is held empty: its row shows no text.
PostText madeOrEmpty(const PostTexts::Markup& markup, std::string_view text, const Font& font, double width) {
    // Any exception from the markup function or from layout is caught here, so it never leaves a
    // worker task; the result is then an empty PostText.
    try {
        return PostTexts::make(markup, text, font, width);
    } catch (const std::exception& e) {
        Log::warning(std::string("a post's text was not laid out: ") + e.what());
    } catch (...) {
        Log::warning("a post's text was not laid out");
    }
    return {};
}

}  // namespace

PostTexts::PostTexts(Markup markup, Font font, double width)
    : PostTexts(std::move(markup), std::move(font), width, WorkerPool::shared()) {}

PostTexts::PostTexts(Markup markup, Font font, double width, WorkerPool& pool) : state_(std::make_shared<State>()) {
    state_->markup = std::move(markup);
    state_->font = std::move(font);
    state_->width = width;
    state_->pool = &pool;
}

// Advancing the generation makes queued tasks skip their work; their answers also fail to lock the
// weak pointer once State is freed.
PostTexts::~PostTexts() { state_->generation->fetch_add(1); }

void PostTexts::setReady(std::function<void(const std::string& key)> ready) { state_->ready = std::move(ready); }

void PostTexts::ask(const std::string& key, std::string text) {
    State& s = *state_;
    // A key that is held or pending is not asked again, so a second ask under the same key with
    // different text keeps the first text.
    if (s.held.count(key) || s.pending.count(key)) return;
    auto shared = std::make_shared<const std::string>(std::move(text));
    const uint64_t generation = s.generation->load();
    std::weak_ptr<State> weak = state_;
    const bool posted = s.pool->post(
        [weak, token = s.generation, generation, key, shared, markup = s.markup, font = s.font, width = s.width] {
            if (token->load() != generation) return;  // cleared or gone meanwhile
            auto made = std::make_shared<const PostText>(madeOrEmpty(markup, *shared, font, width));
            RunLoop::main().post([weak, generation, key, made] {
                auto state = weak.lock();
                // Checked again on the main thread, since clear() may have run after the worker's
                // check: asked at generation 3, cleared to 4, the answer sees 4 ≠ 3 and does not
                // re-add the key.
                if (!state || state->generation->load() != generation) return;
                state->pending.erase(key);
                state->held[key] = made;
                // The callback is copied before it is called, so a setReady made from inside the
                // callback leaves the running call intact.
                if (auto ready = state->ready) ready(key);
            });
        });
    // A refused post marks nothing pending and calls no ready callback; the text is held at once.
    if (posted) s.pending.insert(key);
    else s.held[key] = std::make_shared<const PostText>(madeOrEmpty(s.markup, *shared, s.font, s.width));
}

void PostTexts::makeHere(const std::string& key, std::string_view text) {
    State& s = *state_;
    if (s.held.count(key) || s.pending.count(key)) return;
    s.held[key] = std::make_shared<const PostText>(madeOrEmpty(s.markup, text, s.font, s.width));
}

const PostText* PostTexts::find(const std::string& key) const {
    auto it = state_->held.find(key);
    return it == state_->held.end() ? nullptr : it->second.get();
}

void PostTexts::clear() {
    state_->held.clear();
    state_->pending.clear();
    state_->generation->fetch_add(1);
}

size_t PostTexts::pendingCount() const { return state_->pending.size(); }

PostText PostTexts::make(const Markup& markup, std::string_view text, const Font& font, double width) {
    PostText out;
    // Without a markup function the raw text itself is read as markup.
    out.markup = markup ? markup(text) : std::string(text);
    out.text = styled(out.markup);
    out.text.layout(width, font);
    return out;
}

StyledText PostTexts::styled(std::string_view markup) {
    auto s = StyledText::fromXHTML(markup, true, true);
    // fromXHTML gives an empty optional when the markup does not parse, and the text is then shown
    // as plain text.
    return s ? std::move(*s) : StyledText::fromText(markup, true);
}

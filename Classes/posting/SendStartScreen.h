#pragma once
// A screen the composer was opened from and goes back to when it closes. The screen says
// which kind of start it is; by the kind the composer decides whether it stops there and
// whether the screen hears of the post.
class SendStartScreen {
public:
    enum class Kind {
        StoreDetail,  // a restaurant's page: back there, told after a send
        Reviews,      // the review feed: back there only after a send, and told
        TopicDetail,  // a topic's page: back there
        TopicFeed,    // a topic feed or the review lists: back there only after a send
        Home,         // the home screens: back there, told after a send
    };

    virtual ~SendStartScreen() = default;
    virtual Kind sendStartKind() const = 0;
    // A post was sent from the composer opened here (for the kinds that are told).
    virtual void blogSendCallBackFunc() {}
};

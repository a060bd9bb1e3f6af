/*
 * Adds a topic head above the inherited post list. viewDidLoad, when topicInfo_ is set, builds the
 * table header from the topic's fields and then loads the topic picture. The picture comes from
 * the disk cache when its key is present and otherwise by HTTP request. Both paths decode through
 * topicPicture_ at an 80-point square and swap the result into the header's placeholder, found by
 * kPictureTag. A restaurant row appears only when the topic names a restaurant, and a tap on it
 * opens that restaurant's screen.
 */
#include "Classes/community/TopicDetailBlogListViewController.h"

#include "Classes/base/ImageCache.h"
#include "Classes/base/ShownPicture.h"
#include "kit/graphics/OutsidePicture.h"
#include "kit/graphics/Text.h"
#include "kit/net/DiskCache.h"
#include "kit/net/HttpRequest.h"
#include "kit/ui/Button.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"

using namespace kit;

namespace {

const Color kTitleColour = Color::fromWords(105, 104, 100);
const Color kCountColour = Color::fromWords(238, 51, 0);
const Color kLineColour = Color::fromWords(183, 141, 31, 0.5);
constexpr double kRowHeight = 35;
// The topic's picture in the head, and how it is asked for.
constexpr double kPictureSide = 80;
PictureWish pictureWish() { return ShownPicture::wish({kPictureSide, kPictureSide}); }

// The width and font match the description label, and the 20000 height leaves the text effectively
// unbounded.
double descriptionHeight(const std::string& content) {
    return measureText(content, Font::systemFont(14), Size(310, 20000), text::LineBreak::WordWrap).height;
}

std::shared_ptr<Label> label(const Rect& frame, const std::string& text, const Font& font, const Color& colour) {
    auto l = std::make_shared<Label>(frame);
    l->setText(text);
    l->setFont(font);
    l->setTextColor(colour);
    l->setBackgroundColor(Color::clear());
    l->setTextAlignment(TextAlignment::Left);
    return l;
}

std::shared_ptr<View> line(const Rect& frame) {
    auto v = View::make(frame);
    v->setBackgroundColor(kLineColour);
    return v;
}

}  // namespace

TopicDetailBlogListViewController::TopicDetailBlogListViewController() = default;
TopicDetailBlogListViewController::~TopicDetailBlogListViewController() = default;

// Picture, labels and rule take 110 points beyond the description, and a restaurant row adds
// kRowHeight (35). A 40-point description gives 150, or 185 with a restaurant.
double TopicDetailBlogListViewController::headHeight(const ThemeActivityModel& topic) {
    const double h = descriptionHeight(topic.content);
    return topic.resName.empty() ? h + 110 : h + 145;
}

void TopicDetailBlogListViewController::viewDidLoad() {
    TopicBlogListViewController::viewDidLoad();
    if (!topicInfo_) return;
    setHeadView(*topicInfo_);
    loadTopicPicture();
}

void TopicDetailBlogListViewController::setHeadView(const ThemeActivityModel& topic) {
    // Without a table there is nothing to hang the head on, so no header is built.
    if (!myTableView_) return;
    const double h = descriptionHeight(topic.content);
    auto head = View::make(Rect(0, 0, 320, headHeight(topic)));
    head->setBackgroundColor(Color::clear());

    auto picture = std::make_shared<ImageView>(Rect(5, 5, kPictureSide, kPictureSide));
    picture->setImage(Image::named(kPlaceholder));
    picture->setBackgroundColor(Color::clear());
    picture->setTag(kPictureTag);
    head->addSubview(picture);

    head->addSubview(label(Rect(95, 5, 230, 20), topic.title, Font::boldSystemFont(15), kTitleColour));
    head->addSubview(label(Rect(95, 25, 100, 20), "关注数: " + topic.click, Font::systemFont(14), kCountColour));
    head->addSubview(label(Rect(195, 25, 100, 20), "已参加: " + topic.join, Font::systemFont(14), kCountColour));
    head->addSubview(label(Rect(95, 45, 100, 20), "征集中", Font::systemFont(14), kCountColour));
    auto description = label(Rect(5, 90, 310, h), "      " + topic.content, Font::systemFont(14), kCountColour);
    description->setNumberOfLines(0);
    description->setLineBreakMode(LineBreakMode::WordWrap);
    head->addSubview(description);
    // The rule sits 5 points below the description, which starts at 90; the restaurant row then
    // starts at h + 100.
    head->addSubview(line(Rect(0, h + 95, 320, 1)));

    if (!topic.resName.empty()) {
        auto row = std::make_shared<Button>(Rect(0, h + 100, 320, kRowHeight), ButtonType::Custom);
        row->setBackgroundColor(Color::fromWords(254, 253, 248));
        // The row's action holds only a weak pointer, so the header does not keep the controller
        // alive.
        std::weak_ptr<TopicDetailBlogListViewController> weak = sharedAs<TopicDetailBlogListViewController>();
        row->addAction([weak] {
            if (auto self = weak.lock()) self->shopButAction();
        }, ControlEvent::TouchUpInside);
        row->addSubview(label(Rect(10, 0, 320, kRowHeight), "指定餐厅:" + topic.resName, Font::boldSystemFont(15),
                              kTitleColour));
        auto arrow = std::make_shared<ImageView>(Rect(300, 11, 13, 13));
        arrow->setImage(Image::named("cellRight.png"));
        arrow->setAlpha(0.8);
        row->addSubview(arrow);
        row->addSubview(line(Rect(0, kRowHeight, 320, 1)));
        head->addSubview(row);
    }
    myTableView_->setTableHeaderView(head);
}

void TopicDetailBlogListViewController::loadTopicPicture() {
    const std::string& url = topicInfo_->imageUrl;
    // With no URL, the placeholder stays.
    if (url.empty()) return;
    const std::string key = ImageCache::keyFor(url);
    // A missing cache entry goes straight to the network, and a present one is decoded first.
    if (!DiskCache::shared().contains(key)) {
        requestTopicPicture(url);
        return;
    }
    // The disk cache's copy, decoded on a worker at the head's size; one that is no picture is
    // asked for again.
    topicPicture_.ask(PictureSource::fromCache(key), pictureWish(), [this, url](const ImagePtr& cached) {
        if (cached) showTopicPicture(cached);
        else requestTopicPicture(url);
    });
}

// Failures are ignored, leaving the placeholder. The URL travels in userInfo so the reply handler
// can key the cache by it.
void TopicDetailBlogListViewController::requestTopicPicture(const std::string& url) {
    auto request = createRequest(
        url, [this](HttpRequest& r) { topicImageRequestFinished(r); }, [](HttpRequest&) {}, 60,
        {{"topicImageUrl", url}});
    request->startAsynchronous();
}

void TopicDetailBlogListViewController::showTopicPicture(const ImagePtr& image) {
    // The lookup goes through the table, so before setHeadView has built the header this does
    // nothing.
    auto* view = myTableView_ ? dynamic_cast<ImageView*>(myTableView_->viewWithTag(kPictureTag)) : nullptr;
    if (view) view->setImage(image);
}

void TopicDetailBlogListViewController::topicImageRequestFinished(HttpRequest& r) {
    if (!isPictureReply(r)) return;  // the placeholder stays
    auto url = r.userInfo().find("topicImageUrl");
    // Without the URL in userInfo, there is no key to cache under, so the reply is dropped.
    if (url == r.userInfo().end()) return;
    // Decoded on a worker: only a body that decodes is kept (the cache's own lifetime), and shown.
    ImageCache::cacheReplyPicture(topicPicture_, r, url->second, pictureWish(), std::nullopt,
                                  [this](const ImagePtr& image) {
                                      if (image) showTopicPicture(image);
                                  });
}

void TopicDetailBlogListViewController::shopButAction() {
    // Without a topic there is no restaurant id, so nothing is pushed.
    if (!topicInfo_) return;
    pushScreen(restaurantScreen(topicInfo_->resID));
}

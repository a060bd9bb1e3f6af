#pragma once
// A topic's feed under a head view that describes the topic: its picture, title, counters,
// description and the restaurant it is tied to (a row that opens that restaurant). The topic's
// picture is decoded on a worker and replaces the placeholder when it comes.
#include <memory>

#include "Classes/community/ThemeActivityModel.h"
#include "Classes/community/TopicBlogListViewController.h"
#include "kit/net/OutsidePictures.h"

class TopicDetailBlogListViewController : public TopicBlogListViewController {
public:
    Kind sendStartKind() const override { return Kind::TopicDetail; }
    static constexpr int kPictureTag = 1001;
    static constexpr const char* kPlaceholder = "load_header_imge.png";

    TopicDetailBlogListViewController();
    ~TopicDetailBlogListViewController() override;

    void viewDidLoad() override;

    // Set before the view loads.
    const std::shared_ptr<ThemeActivityModel>& topicInfo() const { return topicInfo_; }
    void setTopicInfo(std::shared_ptr<ThemeActivityModel> t) { topicInfo_ = std::move(t); }

    // Builds the head view of a topic and makes it the table's header.
    void setHeadView(const ThemeActivityModel& topic);
    // The head view's restaurant row: the topic's restaurant page.
    void shopButAction();

    // The head view's height for a topic: its description's height plus the fixed parts, the
    // restaurant row only when the topic names a restaurant.
    static double headHeight(const ThemeActivityModel& topic);

private:
    void loadTopicPicture();
    void requestTopicPicture(const std::string& url);
    void topicImageRequestFinished(kit::HttpRequest& r);
    void showTopicPicture(const kit::ImagePtr& image);
    std::shared_ptr<ThemeActivityModel> topicInfo_;
    kit::PictureAsks topicPicture_;
};

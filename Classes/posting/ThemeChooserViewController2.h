#pragma once
// The topic chooser the composer presents: a hot tab (the service's topics, cached in the
// temporary folder) and an own tab (topics typed here, at most twelve, keyed by the second they
// were made). A choice hands the keyword to the theme delegate and closes the screen. The
// older single-page chooser shares the own topics.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Classes/posting/model/HotTopics.h"
#include "Classes/widgets/DRNButtonBar.h"
#include "kit/ui/TableView.h"
#include "kit/ui/TextField.h"
#include "kit/ui/ViewController.h"

namespace kit {
class Button;
class HttpRequest;
class ImageView;
class ScrollView;
}  // namespace kit

class ThemeDelegate {
public:
    virtual ~ThemeDelegate() = default;
    virtual void addTheme(const std::string& keyword) = 0;
};

// The own topics, Documents/"MyOwnTheme.plist" (a keyed archive): creation time to text.
class OwnTopics {
public:
    static constexpr size_t kLimit = 12;
    static std::string path();
    static std::map<std::string, std::string> load();
    static bool save(const std::map<std::string, std::string>& topics);
    // The keys newest first; nothing for an empty dictionary.
    static std::optional<std::vector<std::string>> sortOwnTheme(const std::map<std::string, std::string>& topics);
    // Stores the text under the current second, dropping the oldest beyond the limit.
    static bool add(const std::string& text);
    // Removes the topic at that place of the newest-first list.
    static bool removeAt(size_t index);
    // The texts, newest first.
    static std::vector<std::string> newestFirst();
};

// The two-tab strip at the top of each list.
class TopicViewBtnBar : public DRNButtonBar {
public:
    TopicViewBtnBar(std::vector<std::string> items, std::weak_ptr<DRNButtonBarDelegate> delegate, const kit::Rect& frame);
    void draw(kit::BitmapContext& ctx, const kit::Rect& rect) override;
};

class HotTopicView : public kit::View, public kit::TableViewDataSource {
public:
    explicit HotTopicView(const kit::Rect& frame);
    std::shared_ptr<kit::TableView> tableview;
    std::vector<HotTopic> topicArray;
    std::weak_ptr<DRNButtonBarDelegate> barDelegate;

    int tableViewNumberOfRowsInSection(kit::TableView*, int) override { return int(topicArray.size()); }
    kit::TableViewCellPtr tableViewCellForRowAtIndexPath(kit::TableView*, const kit::IndexPath&) override;
};

class OwnTopicView : public kit::View, public kit::TableViewDataSource {
public:
    static constexpr int kRemoveTagBase = 0;
    explicit OwnTopicView(const kit::Rect& frame);
    std::shared_ptr<kit::TableView> tableview;
    std::shared_ptr<kit::TextField> textField;
    std::shared_ptr<kit::ImageView> textFieldbg;
    std::shared_ptr<kit::Button> btn;
    std::vector<std::string> topicArray;  // newest first
    std::function<void(int index)> onRemove;

    int tableViewNumberOfRowsInSection(kit::TableView*, int) override { return int(topicArray.size()) + 1; }
    kit::TableViewCellPtr tableViewCellForRowAtIndexPath(kit::TableView*, const kit::IndexPath&) override;
};

class ThemeChooserViewController2 : public kit::ViewController,
                                    public kit::TableViewDelegate,
                                    public kit::TextFieldDelegate,
                                    public DRNButtonBarDelegate {
public:
    static constexpr const char* kTitle = "插入话题";
    static constexpr double kTimeOutSeconds = 90;

    ThemeChooserViewController2();
    ~ThemeChooserViewController2() override;
    void setThemeDelegate(std::weak_ptr<ThemeDelegate> d) { themeDelegate_ = std::move(d); }

    void loadView() override;
    void viewDidLoad() override;
    void get_topic_list();
    void updateView();
    void createOwnTheme();
    void removeOwnTopicTheme(int index);
    void back();

    HotTopicView* hotView() const { return hotView_.get(); }
    OwnTopicView* ownView() const { return ownView_.get(); }

    double tableViewHeightForRowAtIndexPath(kit::TableView*, const kit::IndexPath&) override;
    double tableViewHeightForHeaderInSection(kit::TableView*, int) override { return 44; }
    kit::ViewPtr tableViewViewForHeaderInSection(kit::TableView*, int) override;
    void tableViewDidSelectRowAtIndexPath(kit::TableView*, const kit::IndexPath&) override;
    bool textFieldShouldReturn(kit::TextField*) override;
    void valueChange(DRNButtonBar* bar) override;

private:
    void requestFinished(int status, const std::string& body);
    void choose(const std::string& keyword);

    std::weak_ptr<ThemeDelegate> themeDelegate_;
    std::vector<HotTopic> hotThemeArray_;
    std::shared_ptr<HotTopicView> hotView_;
    std::shared_ptr<OwnTopicView> ownView_;
    std::shared_ptr<kit::HttpRequest> request_;
};

// The earlier single-page chooser: nothing creates it; it is pushed and pops itself.
class ThemeChooserViewController : public kit::ViewController {
public:
    ThemeChooserViewController() { setTitle("标签"); }
    void setThemeDelegate(std::weak_ptr<ThemeDelegate> d) { themeDelegate_ = std::move(d); }
    void setHotThemeArray(std::vector<HotTopic> topics) { hotThemeArray_ = std::move(topics); }
    void viewDidLoad() override;
    void updateView();
    void createOwnTheme();

private:
    // Lays buttons in lines from (20, y); returns the y below the last line.
    double layoutButtons(const std::vector<std::string>& titles, double y);
    void choose(const std::string& keyword);

    std::weak_ptr<ThemeDelegate> themeDelegate_;
    std::vector<HotTopic> hotThemeArray_;
    std::shared_ptr<kit::ScrollView> scroll_;
    std::shared_ptr<kit::TextField> field_;
    double ownBottom_ = 0;
};

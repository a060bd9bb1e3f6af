/*
 * Declares the reply list screen, its row cell and the reply composer, linked through
 * ReplyViewDelegate. The list controller is at once table data source and delegate, parser
 * delegate and icon-download delegate. It keeps the loaded replies, the server's total, a loading
 * flag, and avatar images and downloads keyed by URL. Before the composer is shown it is given the
 * post's author and status id through setInfo and a weak delegate through setDelegate; after a
 * successful send it passes the same info to didReply.
 */
#pragma once
// The replies to one post, ten at a time, with avatar, name, relative time and text; a row or
// an avatar opens the replier's page. The composer writes one reply of at most 140 characters;
// a logged-in member sends it, and the list starts again from the first page.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Classes/community/YizanListViewController.h"
#include "Classes/community/model/ReplyState.h"
#include "kit/net/OutsidePictures.h"
#include "Classes/widgets/RequestUIViewController.h"
#include "kit/ui/TableView.h"
#include "kit/ui/TextField.h"

namespace kit {
class ActivityIndicatorView;
class Label;
}  // namespace kit

class ReplyViewDelegate {
public:
    virtual ~ReplyViewDelegate() = default;
    // Does nothing by default, so an implementer overrides it only when it needs to react.
    virtual void didReply(const std::map<std::string, std::string>& /*info*/) {}
};

class ReplyListTableCell : public kit::TableViewCell {
public:
    explicit ReplyListTableCell(std::string reuseIdentifier);
    void layoutSubviews() override;
    void draw(kit::BitmapContext& ctx, const kit::Rect& rect) override;
    // Height of the current content text wrapped at the content width less 65.
    double getContentStrHeight() const;
    // Width of the text wrapped within the content width less 10.
    double getStrWide(const std::string& text, const kit::Font& font) const;

    const std::shared_ptr<ExButton>& userIcon() const { return userIcon_; }
    const std::shared_ptr<kit::Label>& userName() const { return userName_; }
    const std::shared_ptr<kit::Label>& time() const { return time_; }
    const std::shared_ptr<kit::Label>& content() const { return content_; }

private:
    std::shared_ptr<ExButton> userIcon_;
    std::shared_ptr<kit::Label> userName_, time_, content_;
};

class ReplyListViewController : public RequestUIViewController,
                                public ReplyViewDelegate,
                                public kit::TableViewDataSource,
                                public kit::TableViewDelegate,
                                public LibXMLParserDelegate,
                                public IconDownloaderDelegate {
public:
    // Size of every page request, and the item count from which a more row can appear.
    static constexpr unsigned kPageSize = 10;

    ReplyListViewController();
    ~ReplyListViewController() override;
    void loadView() override;
    void viewDidUnload() override;

    void getReplyList(const std::string& author, const std::string& bid, unsigned from, unsigned count);
    void back();
    // Opens the composer; a member who is not logged in gets the login sheet instead.
    void reply();
    void setTotalUser(unsigned count);
    void onClickUser(ExButton& avatar);
    // Single-line width; 0 for empty text.
    static double getStrWide(const std::string& text, const kit::Font& font);

    int tableViewNumberOfRowsInSection(kit::TableView*, int) override;
    double tableViewHeightForRowAtIndexPath(kit::TableView*, const kit::IndexPath& ip) override;
    kit::TableViewCellPtr tableViewCellForRowAtIndexPath(kit::TableView* tv, const kit::IndexPath& ip) override;
    void tableViewDidSelectRowAtIndexPath(kit::TableView* tv, const kit::IndexPath& ip) override;
    kit::ViewPtr tableViewViewForFooterInSection(kit::TableView*, int) override;
    // Matches the 5-point spacer view returned for the footer.
    double tableViewHeightForFooterInSection(kit::TableView*, int) override { return 5; }
    void actionSheetClickedButtonAtIndex(kit::ActionSheet* sheet, int index) override;

    void parserDidParseItems(LibXMLParser*, const std::vector<std::any>& items) override;
    void parserDidParseTotal(LibXMLParser*, const std::optional<std::string>& total) override;
    void parserDidEndParsingData(LibXMLParser*) override;
    void parserDidFailWithError(LibXMLParser*, const LibXMLParserError&) override;
    void didReply(const std::map<std::string, std::string>& info) override;
    void iconImageDidLoad(const kit::IndexPath& indexPath, const std::string& url) override;

    const std::vector<ReplyStatePtr>& items() const { return items_; }
    int total() const { return total_; }
    bool isLoadingMore() const { return isLoadingMore_; }
    const std::shared_ptr<kit::TableView>& tableView() const { return tableView_; }
    const std::shared_ptr<kit::ActivityIndicatorView>& spinner() const { return spinner_; }
    const ReplyListXMLParserPtr& parser() const { return parser_; }
    const std::map<std::string, kit::ImagePtr>& userIcons() const { return userIcons_; }
    const std::map<std::string, IconDownloaderPtr>& imageDownloadsInProgress() const { return downloads_; }

private:
    void startDownload(const std::string& url, const kit::IndexPath& ip, const std::string& identify);
    void configeUserIcon(ReplyListTableCell& cell, const kit::IndexPath& ip);
    void openMember(const std::string& userId);
    void pageEnded();

    std::vector<ReplyStatePtr> items_;
    // The server's total; it stays 0 until one arrives, and while it is 0 no more row shows.
    int total_ = 0;
    // True from a more-row tap until the page ends or fails; while set, further taps on that row
    // ask for nothing.
    bool isLoadingMore_ = false;
    std::shared_ptr<kit::ActivityIndicatorView> spinner_;
    ReplyListXMLParserPtr parser_;
    std::shared_ptr<kit::TableView> tableView_;
    // Rounded avatars keyed by image URL, reused by every row that has the same URL.
    std::map<std::string, kit::ImagePtr> userIcons_;
    // Nothing here removes entries, so each URL is downloaded at most once.
    std::map<std::string, IconDownloaderPtr> downloads_;
    kit::PictureAsks cachedIcons_;  // the disk cache's copies, by key
    // Set by getReplyList and reused for paging, for the composer and for the reload after a
    // reply.
    std::string author_, blogId_;
};

class ReplyViewController : public kit::ViewController, public kit::TextViewDelegate, public kit::AlertViewDelegate {
public:
    // Limit for the counter and for enabling send, measured with textLength.
    static constexpr int kMaxLength = 140;
    static constexpr const char* kSendFailed = "发送失败";

    ReplyViewController();
    ~ReplyViewController() override;
    // reply() reads the keys "author" and "statusId"; a missing key is sent as an empty value.
    void setInfo(std::map<std::string, std::string> info) { info_ = std::move(info); }
    const std::map<std::string, std::string>& info() const { return info_; }
    // Held weakly; a delegate that has gone is simply not told.
    void setDelegate(std::weak_ptr<ReplyViewDelegate> d) { delegate_ = std::move(d); }

    void viewDidLoad() override;
    void viewDidUnload() override;
    void textViewDidChange(kit::TextView*) override;
    void willPresentAlertView(kit::AlertView* alert) override;

    void reply();
    void close();
    void cancelReply();
    void showProcess();
    void dismissProcess();
    void updateProcess(const std::string& text);
    void replySuccess();
    void replyFail();

    const std::shared_ptr<kit::TextView>& textView() const { return textView_; }
    const std::shared_ptr<kit::Label>& textCountLabel() const { return textCountLabel_; }
    const std::shared_ptr<kit::Button>& sendButton() const { return sendButton_; }
    const std::shared_ptr<kit::AlertView>& processView() const { return alertView_; }
    // True from reply() until sendEnded or cancelReply clears the request.
    bool isSending() const { return request_ != nullptr; }

    // Characters as the counter counts them (UTF-16 units).
    static int textLength(const std::string& text);

private:
    void sendEnded(kit::HttpRequest& r);

    std::shared_ptr<kit::TextView> textView_;
    std::shared_ptr<kit::View> toolView_;
    std::shared_ptr<kit::Label> textCountLabel_;
    std::shared_ptr<kit::Button> sendButton_;
    // The progress alert; null when none is showing.
    std::shared_ptr<kit::AlertView> alertView_;
    kit::HttpRequestPtr request_;
    std::weak_ptr<ReplyViewDelegate> delegate_;
    std::map<std::string, std::string> info_;
};

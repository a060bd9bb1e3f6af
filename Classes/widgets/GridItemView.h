#pragma once
// One cell of a picture grid: a framed background, a picture button whose picture is
// downloaded once into Documents and reused from there (decoded off the main thread, within
// an icon's budget), a title, and taps reported with the cell's index.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "kit/net/HttpRequest.h"
#include "kit/net/OutsidePictures.h"
#include "kit/ui/Button.h"
#include "kit/ui/Controls.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"

class GridItemView;

class GridItemViewDelegate {
public:
    virtual ~GridItemViewDelegate() = default;
    virtual void gridItemViewWithItemIndex(GridItemView* view, int itemIndex) { (void)view; (void)itemIndex; }
};

class GridItemView : public kit::View {
public:
    static constexpr double kTimeOutSeconds = 120;
    // The picture button's side in points, whatever the cell's width.
    static constexpr double kPictureSide = 83;

    explicit GridItemView(const kit::Rect& frame = {});
    ~GridItemView() override;

    // Keeps the URL and, when there is one, shows or downloads its picture.
    void setBtnImageSrc(std::optional<std::string> src);
    const std::optional<std::string>& btnImageSrc() const { return btnImageSrc_; }
    void downloadItemImageWithSrc(const std::string& src);
    void requestDidFinish(kit::HttpRequest& request);
    void requestDidFail(kit::HttpRequest& request);
    // Where the picture of a URL is kept: Documents + "/" + the URL's MD5.
    static std::string localPathFor(const std::string& src);

    void itemPressed();
    void touchesEnded(const kit::Touches& touches, const kit::Event& event) override;
    void layoutSubviews() override;

    const std::shared_ptr<kit::ImageView>& bkgImage() const { return bkgImage_; }
    void setBkgImage(std::shared_ptr<kit::ImageView> v) { bkgImage_ = std::move(v); }
    const std::shared_ptr<kit::Button>& showImageButton() const { return showImageButton_; }
    void setShowImageButton(std::shared_ptr<kit::Button> b) { showImageButton_ = std::move(b); }
    const std::shared_ptr<kit::Label>& btnTitle() const { return btnTitle_; }
    void setBtnTitle(std::shared_ptr<kit::Label> l) { btnTitle_ = std::move(l); }
    const std::shared_ptr<kit::ActivityIndicatorView>& activityView() const { return activityView_; }
    const kit::HttpRequestPtr& request() const { return request_; }
    void setRequest(kit::HttpRequestPtr r) { request_ = std::move(r); }
    const std::string& isbn() const { return isbn_; }
    void setIsbn(std::string i) { isbn_ = std::move(i); }
    int itemIndex() const { return itemIndex_; }
    void setItemIndex(int i) { itemIndex_ = i; }
    std::shared_ptr<GridItemViewDelegate> viewDelegate() const { return viewDelegate_.lock(); }
    void setViewDelegate(std::weak_ptr<GridItemViewDelegate> d) { viewDelegate_ = std::move(d); }

private:
    // The picture as the button shows it.
    static kit::PictureWish pictureWish();
    void startDownload(const std::string& src);
    std::string pendingPathFor(const std::string& localPath) const;
    // Drops the picture on its way, and its downloaded side file.
    void dropDecoding();

    std::shared_ptr<kit::ImageView> bkgImage_;
    std::shared_ptr<kit::Button> showImageButton_;
    std::shared_ptr<kit::Label> btnTitle_;
    std::shared_ptr<kit::ActivityIndicatorView> activityView_;
    std::optional<std::string> btnImageSrc_;
    kit::HttpRequestPtr request_;
    std::string downloadPath_;  // where the picture of the request in flight goes
    std::string isbn_;
    int itemIndex_ = 0;
    std::weak_ptr<GridItemViewDelegate> viewDelegate_;
    std::string decodingPath_;  // the downloaded side file while its picture is on its way
    kit::PictureAsks picture_;  // the stored copy or the download: a later one replaces it
};

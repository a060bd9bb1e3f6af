#pragma once
// A photo drawn as a tilted card: the centred square of the photo at 200 x 200 points with a
// white border, an optional caption strip and caption, on a cream ground. The sign of the tilt
// also picks where photo, strip and caption sit. A touch reports the card's tag.
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "kit/graphics/Image.h"
#include "kit/net/OutsidePictures.h"
#include "kit/ui/View.h"

class QuartzImageViewDelegate {
public:
    virtual ~QuartzImageViewDelegate() = default;
    virtual void imageChange(int tag) = 0;
};

class QuartzImageView : public kit::View {
public:
    static constexpr double kPhotoSide = 200;

    explicit QuartzImageView(const kit::Rect& frame = {});

    // Each takes the photo, cuts its centred square and scales that to 200 x 200 points; a
    // picture that cannot be read leaves the card without a photo. A file or reply comes from
    // outside: it is decoded within the icon budget (the card never shows more) off the main
    // thread, and the card keeps what it shows until the photo is ready; bytes that are no
    // picture by their header clear it at once. The latest call wins; a card that goes first
    // hears nothing.
    void setCustImg(const kit::ImagePtr& image);
    void setCustImgPath(const std::string& path);
    void setCustImgData(std::string_view data);
    // The card's photo made from a picture (any thread).
    static kit::ImagePtr cardPicture(const kit::ImagePtr& image);
    void setDegre(float d) { degre_ = d; setNeedsDisplay(); }
    void setTitleName(std::string name) { titleName_ = std::move(name); setNeedsDisplay(); }
    void setImageTitleBg(kit::ImagePtr strip) { imageTitleBg_ = std::move(strip); setNeedsDisplay(); }
    void setImgTag(int tag) { imgTag_ = tag; }
    void setDelegate(std::weak_ptr<QuartzImageViewDelegate> d) { delegate_ = std::move(d); }

    const kit::ImagePtr& image() const { return image_; }
    float degre() const { return degre_; }

    // The centred square of a picture of w x h: side min(w, h), at ((w - h) / 2, 0) when w >= h,
    // else at (0, (h - w) / 2).
    static kit::Rect squareOf(kit::Size size);
    static kit::ImagePtr screenshot(const kit::ImagePtr& image);

    void draw(kit::BitmapContext& ctx, const kit::Rect& rect) override;
    void drawInContext(kit::BitmapContext& ctx);
    void touchesBegan(const kit::Touches& t, const kit::Event& e) override;

private:
    // Decodes off the main thread and shows the card's photo when ready, unless another call
    // came since.
    void showWhenDecoded(const kit::PictureSource& source);

    kit::ImagePtr image_;
    float degre_ = 0;
    std::string titleName_;
    kit::ImagePtr imageTitleBg_;
    int imgTag_ = 0;
    std::weak_ptr<QuartzImageViewDelegate> delegate_;
    kit::PictureAsks photo_;
};

#pragma once
// The records the photo viewer pages through: the photo and photo-source interfaces, the
// ready-made quick photo and array source (and their twins MyPhoto / MyPhotoSource), and the
// community photo records. Plain value holders; an empty URL or caption means none.
#include <memory>
#include <string>
#include <vector>

#include "kit/graphics/Geometry.h"
#include "kit/graphics/Image.h"

class OXAPhoto {
public:
    virtual ~OXAPhoto() = default;
    virtual const std::string& URL() const = 0;
    virtual const std::string& caption() const = 0;
    virtual kit::Size size() const = 0;
    virtual void setSize(kit::Size s) = 0;
    virtual kit::ImagePtr image() const = 0;
    virtual void setImage(kit::ImagePtr image) = 0;
    virtual bool didFail() const = 0;
    virtual void setFailed(bool failed) = 0;
};
using OXAPhotoPtr = std::shared_ptr<OXAPhoto>;

class OXAPhotoSource {
public:
    virtual ~OXAPhotoSource() = default;
    // nullptr outside 0 ... numberOfPhotos() - 1.
    virtual OXAPhotoPtr photoAtIndex(int index) const = 0;
    virtual const std::vector<OXAPhotoPtr>& photos() const = 0;
    virtual int numberOfPhotos() const = 0;
};
using OXAPhotoSourcePtr = std::shared_ptr<OXAPhotoSource>;

class OXAQuickPhoto : public OXAPhoto {
public:
    OXAQuickPhoto(std::string url, std::string name, kit::ImagePtr image);
    static std::shared_ptr<OXAQuickPhoto> initWithImageURL(std::string url, std::string name = {});
    static std::shared_ptr<OXAQuickPhoto> initWithImage(kit::ImagePtr image);

    const std::string& URL() const override { return URL_; }
    const std::string& caption() const override { return caption_; }
    kit::Size size() const override { return size_; }
    void setSize(kit::Size s) override { size_ = s; }
    kit::ImagePtr image() const override { return image_; }
    void setImage(kit::ImagePtr image) override { image_ = std::move(image); }
    bool didFail() const override { return failed_; }
    void setFailed(bool failed) override { failed_ = failed; }

private:
    std::string URL_;
    std::string caption_;
    kit::Size size_;
    kit::ImagePtr image_;
    bool failed_ = false;
};

class OXAQuickPhotoSource : public OXAPhotoSource {
public:
    explicit OXAQuickPhotoSource(std::vector<OXAPhotoPtr> photos);
    OXAPhotoPtr photoAtIndex(int index) const override;
    const std::vector<OXAPhotoPtr>& photos() const override { return photos_; }
    int numberOfPhotos() const override { return numberOfPhotos_; }

private:
    std::vector<OXAPhotoPtr> photos_;
    int numberOfPhotos_;
};

// The same records under their second names.
class MyPhoto : public OXAQuickPhoto {
public:
    using OXAQuickPhoto::OXAQuickPhoto;
};
class MyPhotoSource : public OXAQuickPhotoSource {
public:
    using OXAQuickPhotoSource::OXAQuickPhotoSource;
};

// A community photo known by id: the key of the grade-info vote request.
struct NewSmallPhoto {
    std::string gid;
    std::string imageUrl;
};

// A community photo with its author, restaurant, rating and votes.
struct NewPhoto {
    std::string userId, userName, userIcon, foodLevel;
    std::string resId, resTitle, resLocation, resLocationId;
    std::string gradeId, addTime, imageId, sourceUrl, imageUrl, gradeContent;
    std::string voteCnt, service, produce, average;
};

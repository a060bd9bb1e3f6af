/*
 * Builds the quick photo records and an array-backed source over them for the photo viewer.
 */
#include "Classes/community/model/OXAPhoto.h"

OXAQuickPhoto::OXAQuickPhoto(std::string url, std::string name, kit::ImagePtr image)
    : URL_(std::move(url)), caption_(std::move(name)), image_(std::move(image)) {}

std::shared_ptr<OXAQuickPhoto> OXAQuickPhoto::initWithImageURL(std::string url, std::string name) {
    return std::make_shared<OXAQuickPhoto>(std::move(url), std::move(name), nullptr);
}

std::shared_ptr<OXAQuickPhoto> OXAQuickPhoto::initWithImage(kit::ImagePtr image) {
    return std::make_shared<OXAQuickPhoto>(std::string(), std::string(), std::move(image));
}

// The count is fixed at construction from the vector it was given.
OXAQuickPhotoSource::OXAQuickPhotoSource(std::vector<OXAPhotoPtr> photos)
    : photos_(std::move(photos)), numberOfPhotos_(int(photos_.size())) {}

OXAPhotoPtr OXAQuickPhotoSource::photoAtIndex(int index) const {
    // The index is checked against both the stored count and the vector size before indexing.
    if (index < 0 || index >= numberOfPhotos_ || size_t(index) >= photos_.size()) return nullptr;
    return photos_[size_t(index)];
}

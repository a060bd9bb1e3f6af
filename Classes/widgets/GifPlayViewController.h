#pragma once
// Plays one animated GIF of a post full screen; a touch anywhere closes it. The GIF is
// downloaded once into Documents/"downGif"/<MD5 of the URL>, kept only when the reply is a
// 200 with a GIF signature, so a second showing needs no network. A long GIF plays as many of
// its first frames as kGifPixels holds.
#include <cstdint>
#include <memory>
#include <string>

#include "kit/net/OutsidePictures.h"
#include "kit/ui/ViewController.h"

namespace kit {
class ActivityIndicatorView;
class HttpRequest;
class ImageView;
}  // namespace kit

class GifPlayViewController : public kit::ViewController {
public:
    static constexpr const char* kFolder = "downGif";
    static constexpr const char* kDownloadFailed = "gif文件下载失败";
    static constexpr const char* kCannotPlay = "无法播放此gif文件";
    // Largest GIF accepted: far above any post's, far below what would strain the device.
    static constexpr uint64_t kMaxGifBytes = 8ull << 20;
    // Frames decoded for playing, in pixels: a longer animation plays its first frames that fit
    // (four photo budgets, 64 MiB decoded).
    static constexpr uint64_t kGifPixels = 4 * 4ull * 1024 * 1024;

    static std::shared_ptr<GifPlayViewController> initwithUrl(const std::string& url);
    ~GifPlayViewController() override;

    const std::string& gif_url() const { return gif_url_; }
    void setGif_url(std::string u) { gif_url_ = std::move(u); }
    const std::shared_ptr<kit::ImageView>& gifImageView() const { return gifImageView_; }
    const std::shared_ptr<kit::ActivityIndicatorView>& indicator() const { return IndictorView; }

    void loadView() override;
    static std::string getPath(const std::string& url);
    // Writes the bytes to the URL's file unless one is there; the path, or "" when it failed.
    static std::string cacheImage(const std::string& url, const std::string& data);
    void download_gif(const std::string& url);
    void touchesBegan(const kit::Touches& touches, const kit::Event& event) override;
    bool shouldAutorotateToPortraitOnly() const { return true; }

private:
    void getFinished(kit::HttpRequest& r);
    void getFailed();
    // Decodes the file off the main thread, then shows it.
    void showGifFile(const std::string& path);
    void showAlert(const char* message);
    std::string gif_url_;
    std::shared_ptr<kit::ImageView> gifImageView_;
    std::shared_ptr<kit::ActivityIndicatorView> IndictorView;
    std::shared_ptr<kit::HttpRequest> request_;
    kit::PictureAsks frames_;
};

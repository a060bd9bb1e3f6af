#pragma once
// "地理位置纠正": a member drags the map until the red pin at its centre marks a restaurant's
// right place; "提交" (logged in only) sends the restaurant id, the member id and the centre for
// review. In the picking variant there is no "提交": closing broadcasts the chosen position.
#include <memory>
#include <string>

#include "Classes/restaurant/KWXMapAnnotation.h"
#include "kit/location/LocationManager.h"
#include "kit/ui/AlertView.h"
#include "kit/ui/MapView.h"
#include "kit/ui/ViewController.h"

namespace kit {
class HttpRequest;
class Timer;
class ProgressHUD;
}

class correctLocationMapViewController : public kit::ViewController,
                                         public kit::MapViewDelegate,
                                         public kit::LocationManagerDelegate,
                                         public kit::AlertViewDelegate {
public:
    static constexpr const char* kTitle = "地理位置纠正";
    static constexpr const char* kFinishNotification = "correctLocationFinish";
    static constexpr const char* kHint = "移动地图，大头钉标注在正确位置";
    static constexpr double kHintSeconds = 3;

    correctLocationMapViewController();
    ~correctLocationMapViewController() override;

    void setLatitude(std::string v) { latitude = std::move(v); }
    void setLongitude(std::string v) { longitude = std::move(v); }
    void setResID(std::string v) { resID = std::move(v); }
    void setIsMotion(bool m) { isMotion = m; }

    void submit();
    void goBack();
    void dismissBottom();

    std::string latitude, longitude, resID;
    bool isMotion = false;
    kit::LocationCoordinate2D orginCoordinate, moveCoordinate;
    const std::shared_ptr<KWXMapAnnotation>& moveAnnotation() const { return moveAnnotation_; }
    const std::shared_ptr<kit::MapView>& mapView() const { return mapView_; }
    bool isSubmitting() const { return request_ != nullptr; }

    void loadView() override;
    void mapViewRegionDidChangeAnimated(kit::MapView*, bool animated) override;
    kit::AnnotationViewPtr mapViewViewForAnnotation(kit::MapView*, const kit::AnnotationPtr&) override;
    void locationManagerDidFailWithError(kit::LocationManager*, const kit::LocationError&) override;
    void alertViewClickedButtonAtIndex(kit::AlertView*, int index) override;

private:
    void requestFinished(kit::HttpRequest& request);
    void requestFailed();
    void showResult(bool ok);

    bool isLoading_ = true;
    std::shared_ptr<KWXMapAnnotation> moveAnnotation_;
    std::shared_ptr<kit::MapView> mapView_;
    std::shared_ptr<kit::LocationManager> cllm_;
    std::shared_ptr<kit::Timer> hintTimer_;
    std::shared_ptr<kit::HttpRequest> request_;
    std::shared_ptr<kit::View> loadingV_;
};

// The submit overlay: a box with a spinner and the text over the key window. Stands in for
// the effect pipeline's overlay until that lands; dismissing clears the variable.
std::shared_ptr<kit::View> showSubmitProgress(const std::string& text);
void dismissSubmitProgress(std::shared_ptr<kit::View>& overlay);

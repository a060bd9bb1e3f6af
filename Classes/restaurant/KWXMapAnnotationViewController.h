#pragma once
// The result map: a page of restaurants as pins. Lists push it with the restaurants they
// loaded (copied) and the total of their query; `create()` without restaurants locates the
// device and fetches the first page within 2,000 m by itself. A tap on a pin opens a card with
// the name, the address, a dial button and a detail button. No further pages are loaded here.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Classes/base/LocationManager.h"
#include "Classes/restaurant/KWXMapAnnotation.h"
#include "Classes/restaurant/model/LibXMLParser.h"
#include "Classes/restaurant/model/Restaurant.h"
#include "kit/ui/AlertView.h"
#include "kit/ui/Controls.h"
#include "kit/ui/MapView.h"
#include "kit/ui/ViewController.h"

class RestaurantAbstractXMLParser;

class KWXMapAnnotationViewController : public kit::ViewController,
                                       public kit::MapViewDelegate,
                                       public LibXMLParserDelegate,
                                       public KWAnnotationViewDelegate,
                                       public kit::ActionSheetDelegate,
                                       public LocationManagerDelegate {
public:
    static constexpr int kDefaultZoomLevel = 14;
    static constexpr kit::LocationCoordinate2D kDefaultCentre{23.11933, 113.30875};

    // The locating form: no restaurants, a 2,000 m radius.
    KWXMapAnnotationViewController();
    // Absent texts: no query to repeat.
    KWXMapAnnotationViewController(std::vector<RestaurantPtr> restaurants, int total, OptText latitude,
                                   OptText longtitude, OptText distance, OptText discount, OptText vouch,
                                   OptText dish, int ct);
    ~KWXMapAnnotationViewController() override;
    static std::shared_ptr<KWXMapAnnotationViewController> create();
    static std::shared_ptr<KWXMapAnnotationViewController> createWithRestaurants(
        std::vector<RestaurantPtr> restaurants, int total, OptText latitude, OptText longtitude, OptText distance,
        OptText discount, OptText vouch, OptText dish, int ct);

    // A restaurant's "latitude,longitude" text as a coordinate (each part read in single
    // precision); none when it is empty, has no comma, or a part is not a number in range.
    static std::optional<kit::LocationCoordinate2D> coordinateOf(const OptText& location);
    // "tel://" and the dialable characters of a number (digits, + * # , ; -); none when none.
    static std::optional<std::string> dialURL(const std::string& tel);
    // The request of a page: the query as sent, values escaped on their own in GB 18030.
    static std::optional<std::string> requestUrl(const std::string& latitude, const std::string& longtitude,
                                                 unsigned from, unsigned count, const std::string& distance,
                                                 const std::string& discount, const std::string& vouch,
                                                 const std::string& dish, int ct);

    void searchByLatitude(const std::string& latitude, const std::string& longtitude, unsigned from, unsigned count,
                          const std::string& distance, const std::string& discount, const std::string& vouch,
                          const std::string& dish);
    void nxtSearch() {}
    void initBarButton() {}
    void setupPopView(int index);
    void removePopView();
    void leftCalloutAccessory(int index);
    void rightCalloutAccessory(int index);

    const std::vector<RestaurantPtr>& restaurants() const { return restaurants_; }
    const std::vector<KWXMapAnnotationPtr>& annotation() const { return annotation_; }
    int total() const { return total_; }
    int currentIndex() const { return currentIndex_; }
    bool needLocation() const { return needLocation_; }
    const OptText& currentLatitude() const { return currentLatitude_; }
    const OptText& currentLongtitude() const { return currentLongtitude_; }
    const OptText& currentDistance() const { return currentDistance_; }
    const OptText& currentDiscount() const { return currentDiscount_; }
    const OptText& currentVouch() const { return currentVouch_; }
    const OptText& currentDish() const { return currentDish_; }
    int ct() const { return ct_; }
    int mapViewZoomLevel() const { return mapViewZoomLevel_; }
    const std::shared_ptr<kit::MapView>& mapView() const { return mapView_; }
    const std::shared_ptr<kit::View>& popView() const { return popView_; }
    const std::shared_ptr<kit::ActivityIndicatorView>& spinner() const { return spinner_; }

    void loadView() override;

    kit::AnnotationViewPtr mapViewViewForAnnotation(kit::MapView*, const kit::AnnotationPtr&) override;
    void mapViewRegionDidChangeAnimated(kit::MapView*, bool animated) override;
    void annotationViewDidClicked(KWAnnotationView* view) override;
    void actionSheetClickedButtonAtIndex(kit::ActionSheet*, int index) override;

    void parserDidParseItems(LibXMLParser*, const std::vector<std::any>& items) override;
    void parserDidParseTotal(LibXMLParser*, const std::optional<std::string>& total) override;
    void parserDidEndParsingData(LibXMLParser*) override;
    void parserDidFailWithError(LibXMLParser*, const LibXMLParserError& error) override;

    void locationManagerDidReceiveLocation(::LocationManager*, const kit::Location& location) override;
    void locationManagerDidFail(::LocationManager*) override;

private:
    void addAnnotation();
    void mapViewAddAnnotation();
    void getLocation();
    bool isCurrent(LibXMLParser* parser) const;

    std::vector<RestaurantPtr> restaurants_;
    std::vector<KWXMapAnnotationPtr> annotation_;
    int total_ = 0;
    int currentIndex_ = 0;
    bool needLocation_ = false;
    OptText currentLatitude_, currentLongtitude_, currentDistance_, currentDiscount_, currentVouch_, currentDish_;
    int ct_ = 0;
    int mapViewZoomLevel_ = kDefaultZoomLevel;
    int dialIndex_ = -1;

    std::shared_ptr<kit::MapView> mapView_;
    std::shared_ptr<kit::ActivityIndicatorView> spinner_;
    std::shared_ptr<kit::View> popView_;
    std::shared_ptr<RestaurantAbstractXMLParser> parser_;
    std::shared_ptr<::LocationManager> locationManager_;
};

#pragma once
// Two heads of a restaurant page built from a restaurant's texts by one construction: the
// title line (name and badges) and the header (stars, dishes, price, area, taste, service and
// the check-in and comment areas). Both make and lay out every element; each shows its own.
#include <memory>
#include <optional>
#include <string>

#include "kit/ui/Button.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/View.h"

struct RestaurantHeaderTexts {
    std::string title, dish, average, star, vouch, discount, pepsi, area;
};

class RestaurantHeaderBase : public kit::View {
public:
    // The star picture for a rating of one digit 0 to 5; nothing otherwise.
    static std::optional<std::string> starImageName(const std::string& star);

    const std::shared_ptr<kit::Label>& title() const { return title_; }
    const std::shared_ptr<kit::Label>& dish() const { return dish_; }
    const std::shared_ptr<kit::Label>& average() const { return average_; }
    const std::shared_ptr<kit::Label>& area() const { return area_; }
    const std::shared_ptr<kit::ImageView>& star() const { return star_; }
    const std::shared_ptr<kit::ImageView>& vouch() const { return vouch_; }
    const std::shared_ptr<kit::ImageView>& discount() const { return discount_; }
    const std::shared_ptr<kit::ImageView>& pepsi() const { return pepsi_; }

    // The width the name may take beside the badges.
    unsigned getTitleWide() const;
    void layoutSubviews() override;

protected:
    enum class Kind { Header, Title };
    RestaurantHeaderBase(Kind kind, const RestaurantHeaderTexts& texts);
    explicit RestaurantHeaderBase(Kind kind, const kit::Rect& frame) : kit::View(frame), kind_(kind) {}
    double left() const;

    const Kind kind_;
    std::shared_ptr<kit::Label> title_, dish_, average_, area_;
    std::shared_ptr<kit::ImageView> star_, vouch_, discount_, pepsi_;
};

class ShopHeaderView;

class ShopHeaderViewDelegate {
public:
    virtual ~ShopHeaderViewDelegate() = default;
    virtual void shopHeaderViewComment(ShopHeaderView*) {}
    virtual void shopHeaderViewCheckIn(ShopHeaderView*) {}
};

class ShopHeaderView : public RestaurantHeaderBase {
public:
    ShopHeaderView(const std::string& title, const std::string& dish, const std::string& average,
                   const std::string& star, const std::string& vouch, const std::string& discount,
                   const std::string& pepsi, const std::string& area);
    // A plain view without elements.
    explicit ShopHeaderView(const kit::Rect& frame);

    std::weak_ptr<ShopHeaderViewDelegate> delegate;
    void setDelegate(std::weak_ptr<ShopHeaderViewDelegate> d) { delegate = std::move(d); }

    const std::shared_ptr<kit::Label>& taste() const { return taste_; }
    const std::shared_ptr<kit::Label>& service() const { return service_; }
    const std::shared_ptr<kit::Button>& checkInButton() const { return checkInButton_; }
    const std::shared_ptr<kit::Button>& commentButton() const { return commentButton_; }

    void comment();
    void checkIn();
    void layoutSubviews() override;

private:
    std::shared_ptr<kit::Label> taste_, service_;
    std::shared_ptr<kit::Button> checkInButton_, commentButton_;
};

class RestaurantTitleView : public RestaurantHeaderBase {
public:
    RestaurantTitleView(const std::string& title, const std::string& dish, const std::string& average,
                        const std::string& star, const std::string& vouch, const std::string& discount,
                        const std::string& pepsi, const std::string& area);
    explicit RestaurantTitleView(const kit::Rect& frame);
    void layoutSubviews() override;
};

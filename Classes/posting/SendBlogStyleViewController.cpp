/*
 * Shows a three-row table for starting a post: camera, collage, and a single picture from the
 * album. The chosen screen is pushed on the navigation controller with its bar hidden, and
 * viewWillAppear shows the bar again on return. Before the first camera use, a full-window
 * promotion picture covers the app. Tapping it opens the camera and records in user defaults that
 * it was seen, so it appears once.
 */
#include "Classes/posting/SendBlogStyleViewController.h"

#include "Classes/ExceptionReportting/Reporting.h"
#include "Classes/base/ScreenOpener.h"
#include "Classes/posting/model/ZorazShared.h"
#include "Classes/widgets/MyBarButtonItem.h"
#include "kit/foundation/Settings.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/ui/Application.h"
#include "kit/ui/Button.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Window.h"

SendBlogStyleViewController::SendBlogStyleViewController() { setTitle(kTitle); }

SendBlogStyleViewController::~SendBlogStyleViewController() {
    // The promotion sits on the key window, not on this view, so it must be removed explicitly.
    if (promotion_) promotion_->removeFromSuperview();
}

bool SendBlogStyleViewController::hasCamera() {
    // Registering "1" as the default means only an explicit "0" setting reports no camera.
    kit::Settings::shared().registerDefault(kCameraSetting, "1");
    return kit::Settings::shared().get(kCameraSetting) != "0";
}

void SendBlogStyleViewController::viewDidLoad() {
    std::weak_ptr<kit::ViewController> weak = selfController();
    navigationItem().setTitleView(MyBarButtonItem::titleView(std::string(kTitle)));
    navigationItem().setLeftBarButtonItem(MyBarButtonItem::navLeftBarButtonItemWithTarget([weak] {
        // The back button holds the controller weakly, so it keeps nothing alive.
        if (auto s = weak.lock()) static_cast<SendBlogStyleViewController&>(*s).goBack();
    }));
    view()->setBackgroundColor(kit::Color::fromWords(254, 253, 248));
    tableView_ = std::make_shared<kit::TableView>(view()->bounds(), kit::TableViewStyle::Plain);
    tableView_->setBackgroundView(std::make_shared<kit::View>());
    tableView_->setBackgroundColor(kit::Color::clear());
    tableView_->setSeparatorStyle(kit::TableViewCellSeparatorStyle::SingleLine);
    tableView_->setSeparatorColor(kit::Color::fromWords(232, 225, 202));
    auto self = sharedAs<SendBlogStyleViewController>();
    // The controller serves as both the table's data source and its delegate.
    tableView_->setDataSource(std::static_pointer_cast<kit::TableViewDataSource>(self));
    tableView_->setDelegate(std::static_pointer_cast<kit::TableViewDelegate>(self));
    view()->addSubview(tableView_);
}

void SendBlogStyleViewController::viewWillAppear(bool) {
    kit::Application::shared().setStatusBarHidden(true);
    if (auto* nav = navigationController()) nav->setNavigationBarHidden(false);
}

void SendBlogStyleViewController::goBack() {
    if (auto* nav = navigationController()) nav->popViewController(true);
}

kit::ViewPtr SendBlogStyleViewController::tableViewViewForHeaderInSection(kit::TableView*, int) {
    auto header = std::make_shared<kit::View>(kit::Rect(0, 0, 320, 27));
    header->setBackgroundColor(kit::Color::clear());
    return header;
}

kit::TableViewCellPtr SendBlogStyleViewController::tableViewCellForRowAtIndexPath(kit::TableView*,
                                                                                 const kit::IndexPath& ip) {
    static const char* const kImages[] = {"sendblogstylepaizhao.png", "sendblogstylepintu.png", "sendblogstylemeihua.png"};
    auto cell = std::make_shared<kit::TableViewCell>(kit::TableViewCellStyle::Default, "s");
    cell->setBackgroundColor(kit::Color::fromWords(248, 246, 237));
    cell->setSelectionStyle(kit::TableViewCellSelectionStyle::None);
    // The row is clamped to 0..2, so row 5 shows the third picture and a negative row shows the
    // first.
    const int row = std::min(std::max(ip.row, 0), 2);
    auto image = std::make_shared<kit::ImageView>(kit::Rect(117, 27, 65, 65));
    image->setTag(kImageTag);
    image->setImage(kit::Image::named(kImages[row]));
    cell->contentView().addSubview(image);
    // The first and last rows carry a border picture at their outer edge, at half its pixel size.
    const char* edge = row == 0 ? "paizhao_cell_up.png" : row == 2 ? "meihua_cell_bottom.png" : nullptr;
    if (auto picture = edge ? kit::Image::named(edge) : nullptr) {
        const kit::Size half{picture->pixelWidth() / 2.0, picture->pixelHeight() / 2.0};
        auto border = std::make_shared<kit::ImageView>(
            kit::Rect(-1, row == 0 ? -1 : 120 - half.height, half.width + 2, half.height));
        border->setImage(picture);
        cell->contentView().addSubview(border);
    }
    return cell;
}

void SendBlogStyleViewController::tableViewDidSelectRowAtIndexPath(kit::TableView* tv, const kit::IndexPath& ip) {
    // Holds the controller for the whole handler while the pushes and overlay below run through
    // it.
    auto keep = selfController();
    switch (ip.row) {
        case 0:
            // Without a camera, the first row falls back to the album picker. Once the promotion
            // has been seen, it opens the camera directly.
            if (!hasCamera())
                pickerPictureFromAlbum();
            else if (kit::UserDefaults::standard().boolForKey(kPromotionKey))
                cameraNewView();
            else if (auto window = kit::Application::shared().keyWindow()) {
                std::weak_ptr<kit::ViewController> weak = selfController();
                promotion_ = kit::Button::withType(kit::ButtonType::Custom, kit::Rect(0, 0, 320, 480));
                promotion_->setImage(kit::Image::named("welcome.png"));
                promotion_->addAction(
                    [weak] {
                        if (auto s = weak.lock()) static_cast<SendBlogStyleViewController&>(*s).goCamera();
                    },
                    kit::ControlEvent::TouchUpInside);
                window->addSubview(promotion_);
            }
            break;
        case 1:
            // The collage row reports its event, names the shared picture, and opens the album in
            // collage mode.
            Reporting::sharedInstance()->pushEvent(109004, std::string());
            ZorazShared::sharedData().setSharePicName(kCollageSharePicName);
            openAlbum(true);
            break;
        case 2: pickerPictureFromAlbum(); break;
        default: break;
    }
    tv->deselectRowAtIndexPath(ip, true);
}

void SendBlogStyleViewController::pickerPictureFromAlbum() {
    Reporting::sharedInstance()->pushEvent(109003, std::string());
    openAlbum(false);
}

void SendBlogStyleViewController::openAlbum(bool collage) {
    auto picker = ScreenOpener::albumPicker(collage);
    if (auto* nav = navigationController()) {
        nav->setNavigationBarHidden(true);
        nav->pushViewController(picker, true);
    }
}

void SendBlogStyleViewController::cameraNewView() {
    kit::Application::shared().setStatusBarHidden(true);
    if (auto* nav = navigationController()) {
        nav->setNavigationBarHidden(true);
        // The camera is pushed without animation, after the status bar and navigation bar are
        // hidden.
        nav->pushViewController(ScreenOpener::camera(), false);
    }
}

void SendBlogStyleViewController::goCamera() {
    auto keep = selfController();
    cameraNewView();
    // The overlay is removed, then the flag is stored and written out at once so the promotion is
    // not shown again.
    if (promotion_) promotion_->removeFromSuperview();
    promotion_.reset();
    auto& d = kit::UserDefaults::standard();
    d.setBool(kPromotionKey, true);
    d.synchronize();
}

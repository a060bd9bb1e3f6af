/*
 * Shows recommended apps under three tabs, with an ad strip along the bottom. Tab 0 uses class
 * "1", tab 1 class "2" and tab 2 class "3". check_fun stores the class under the CLASS default,
 * and getRecommandFinished reads that class's entries from local data into four parallel row
 * vectors (name, info, downloadurl, thumbaddress). It flags the first two tabs when their class
 * has no rows. Each show method first probes the other classes, hides empty tabs and slides the
 * rest left, then loads its own class last so the table shows it. Thumbnails and the ad picture
 * decode off the main thread and reach the rows and the strip through callbacks.
 */
#include "Classes/shell/Recommend.h"

#include <cctype>

#include "Classes/base/NetworkUnit.h"
#include "Classes/base/ShownPicture.h"
#include "Classes/base/StringHelper.h"
#include "Classes/widgets/TitledScreen.h"
#include "Classes/widgets/VexaUtil.h"
#include "kit/foundation/Files.h"
#include "kit/foundation/Log.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/graphics/OutsidePicture.h"
#include "kit/net/UrlEncoding.h"
#include "kit/ui/AlertView.h"
#include "kit/ui/Button.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/WebView.h"

namespace {

// Tab word images, indexed by tab; the _over set is drawn on the selected tab.
const char* const kWords[3] = {"recommend_app.png", "recommend_platform.png", "recommend_vexaappword.png"};
const char* const kWordsOver[3] = {"recommend_appword_over.png", "recommend_platformword_over.png",
                                   "recommend_vexaappword_over.png"};
const char* const kClasses[3] = {"1", "2", "3"};
// A row's thumbnail, in its frame.
constexpr kit::Size kThumbSize{48, 48.5};

// Length in UTF-16 units, as the rows count a description.
size_t utf16Length(const std::string& text) {
    // Counts one unit for each byte that starts a UTF-8 sequence and one more for a four-byte
    // lead. E.g. "中a" (3+1 bytes) gives 2, and a single four-byte character also gives 2.
    size_t n = 0;
    for (unsigned char c : text) {
        if ((c & 0xC0) != 0x80) ++n;
        if (c >= 0xF0) ++n;  // a four-byte sequence is a surrogate pair
    }
    return n;
}

// Escapes the four characters that can end or break a double-quoted attribute; every other
// character passes through unchanged, single quotes included.
std::string htmlAttribute(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '"': out += "&quot;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        default: out += c;
        }
    }
    return out;
}

// A missing key yields an empty string.
std::string text(const VexaRecommand::Entry& e, const char* key) {
    auto it = e.find(key);
    return it == e.end() ? std::string() : it->second;
}

}  // namespace

Recommend::Recommend() { setTitle("精品应用推荐"); }

// The loader holds the screen weakly: a gone screen is never told.
Recommend::~Recommend() = default;

void Recommend::viewDidLoad() {
    // Restarting the counter lets check_fun's no-network alert show once on this load.
    tableWithNothing = 0;
    platformMustHidden = false;
    appMustHidden = false;
    // Probes the platform class, then the app class, so both empty flags are set before the tabs
    // are arranged. Class "1" stays current, so the first reload shows the app tab's rows.
    check_fun("2");
    check_fun("1");

    // The table sits below the 44-point bar and the tab row, and above the ad strip at y 435.
    table = kit::View::make<kit::TableView>(kit::Rect(0, 90, 320, 345));
    auto bar = kit::View::make<kit::ImageView>(kit::Rect(0, 0, 320, 44));
    bar->setImage(kit::Image::named("beauty_bar_bg.png"));
    bar->setUserInteractionEnabled(true);
    auto back = kit::View::make<kit::Button>(kit::Rect(10, 6, 56.5, 26.5));
    back->setImage(kit::Image::named("setting_back_n.png"));
    back->setImage(kit::Image::named("setting_back_l.png"), kit::ControlStates::Highlighted);
    // Button actions capture the screen weakly, so a tap after the screen is gone does nothing.
    std::weak_ptr<Recommend> weak = sharedAs<Recommend>();
    back->addAction(
        [weak] {
            if (auto self = weak.lock()) {
                self->goToCover();
                titled_screen::goBack(*self);
            }
        },
        kit::ControlEvent::TouchUpInside);
    bar->addSubview(back);
    auto title = kit::View::make<kit::Label>(kit::Rect(120, 6, 180, 30));
    title->setText("精品应用推荐");
    title->setTextColor(kit::Color::white());
    title->setHighlightedTextColor(kit::Color::white());
    title->setFont(kit::Font::named("Helvetica-Bold", 20));
    title->setBackgroundColor(kit::Color::clear());
    bar->addSubview(title);
    view()->addSubview(table);
    view()->addSubview(bar);
    buildTabs();
    buildAdStrip();

    table->setBackgroundColor(kit::Color::clear());
    view()->setBackgroundColor(kit::Color::rgba(244 / 255.0, 244 / 255.0, 242 / 255.0));
    // The screen is its own table data source and delegate.
    table->setDataSource(std::static_pointer_cast<kit::TableViewDataSource>(sharedAs<Recommend>()));
    table->setDelegate(std::static_pointer_cast<kit::TableViewDelegate>(sharedAs<Recommend>()));
    table->reloadData();
    recommend_menubg = kit::View::make<kit::ImageView>(kit::Rect(0, kTabY, kTabWidth, kTabHeight));
    recommend_menubg->setImage(kit::Image::named("recommend_menubg.png"));
    // Runs last because it hides and moves the tabs built above.
    rearrangeForEmptyTabs();
}

void Recommend::buildTabs() {
    std::weak_ptr<Recommend> weak = sharedAs<Recommend>();
    for (int i = 0; i < 3; ++i) {
        // Each slot holds two views with the same frame: the highlight image (tabOver) and the
        // tappable button. One of the pair shows at a time, starting with tab 0 selected.
        const kit::Rect slot(kSlotX[i], kTabY, kTabWidth, kTabHeight);
        tabOver[size_t(i)] = kit::View::make<kit::ImageView>(slot);
        tabOver[size_t(i)]->setImage(kit::Image::named("recommend_menubg_over.png"));
        auto wordOver = kit::View::make<kit::ImageView>(kit::Rect(0, 0, 107, 39));
        wordOver->setImage(kit::Image::named(kWordsOver[i]));
        tabOver[size_t(i)]->addSubview(wordOver);
        tabOver[size_t(i)]->setHidden(i != 0);
        view()->addSubview(tabOver[size_t(i)]);

        tabButton[size_t(i)] = kit::View::make<kit::Button>(slot);
        tabButton[size_t(i)]->setBackgroundImage(kit::Image::named("recommend_menubg.png"));
        auto word = kit::View::make<kit::ImageView>(kit::Rect(0, 0, 107, 39));
        word->setImage(kit::Image::named(kWords[i]));
        word->setUserInteractionEnabled(false);
        tabButton[size_t(i)]->addSubview(word);
        tabButton[size_t(i)]->setHidden(i == 0);
        tabButton[size_t(i)]->addAction(
            [weak, i] {
                auto self = weak.lock();
                if (!self) return;
                if (i == 0) self->showRecommendApp();
                else if (i == 1) self->showRecommendPlatform();
                else self->showRecommendVexaApp();
            },
            kit::ControlEvent::TouchUpInside);
        view()->addSubview(tabButton[size_t(i)]);
    }
}

std::string Recommend::adHtml(const std::string& filePath) {
    // The path is URL-escaped into a file URL, then attribute-escaped for src. The page pins the
    // picture to 288 by 45 with no margins.
    const std::string url = "file://" + kit::url::escapeUrl(filePath);
    return "<html><head><style>body{margin-top:0px;margin-left:0px;margin-right:0px;margin-bottom:0px;}</style>"
           "</head><body><table align=\"left\" width=\"288\" border=\"0\" cellpadding=\"0\" cellspacing=\"0\"><tr><td>"
           "<img src=\"" + htmlAttribute(url) +
           "\" height=\"45\" width=\"288\" hspace=\"0\" vspace=\"0\" border=\"0\"></td></tr></table></body></html>";
}

void Recommend::buildAdStrip() {
    const kit::Rect strip(0, 435, 320, 45);
    ad_imgview = kit::View::make<kit::ImageView>(strip);
    ad_web = kit::View::make<kit::WebView>(strip);
    auto& defaults = kit::UserDefaults::standard();
    auto date = defaults.stringForKey("AD_RECMD_DATE");
    auto pic = defaults.stringForKey("AD_RECMD_LOCAL_PIC");
    auto link = defaults.stringForKey("AD_RECMD_LINK");
    // Only a plain file name in Documents is shown.
    auto path = pic && !pic->empty() ? kit::files::safeJoin(VexaUtil::getDocumentPath(), *pic) : std::nullopt;
    bool gif = false, picture = false;
    // An ad needs a stored date, a link and a picture file on disk. The suffix, compared in lower
    // case, sends "gif" to the web view and any other suffix to the image view.
    if (date && link && path && kit::files::exists(*path)) {
        auto suffix = VexaUtil::getFileSurfix(*pic);
        std::string lower = suffix.value_or("");
        for (auto& c : lower) c = char(std::tolower(static_cast<unsigned char>(c)));
        gif = lower == "gif";
        picture = !gif;
    }
    if (gif) {
        ad_web->loadHTMLString(adHtml(*path), "");
    } else {
        // Remembered so the table can shrink back once a picture arrives.
        const kit::Rect withStrip = table->frame();
        ad_imgview->setImage(kit::Image::named("ad_default.png"));
        ad_imgview->setHidden(true);
        ad_web->setHidden(true);
        // Until a picture shows, the strip is hidden and the table grows to 390 points, reaching
        // the bottom (90 + 390 = 480).
        table->setFrame(kit::Rect(0, 90, 320, 390));
        // The ad's picture came from the service: the strip shows once it decodes, off the main
        // thread, at the strip's size.
        if (picture) {
            pictures_.ask(
                kit::PictureSource::fromFile(*path), ShownPicture::wish(strip.size),
                [this, withStrip](const kit::ImagePtr& decoded) {
                    // A failed decode leaves the strip hidden and the table at full height.
                    if (!decoded) return;
                    ad_imgview->setImage(decoded);
                    ad_imgview->setHidden(false);
                    table->setFrame(withStrip);
                },
                "ad");
        }
    }
    // The clear button covers the strip and takes taps even when nothing is shown; ad_click acts
    // only when a link is stored.
    auto button = kit::View::make<kit::Button>(strip);
    button->setBackgroundColor(kit::Color::clear());
    std::weak_ptr<Recommend> weak = sharedAs<Recommend>();
    button->addAction(
        [weak] {
            if (auto self = weak.lock()) self->ad_click();
        },
        kit::ControlEvent::TouchUpInside);
    view()->addSubview(ad_imgview);
    view()->addSubview(ad_web);
    view()->addSubview(button);
}

void Recommend::placePlainBackground(double x) {
    auto plain = kit::View::make<kit::ImageView>(kit::Rect(x, kTabY, kTabWidth, kTabHeight));
    plain->setImage(kit::Image::named("recommend_menubg.png"));
    // Behind the tabs: it fills a freed slot, never covers a tab moved there.
    view()->insertSubviewBelow(plain, tabOver[0].get());
}

void Recommend::moveTab(int tab, double x) {
    // The button and its highlight move together so the pair stays on one slot; y and size are
    // kept.
    for (kit::View* v : {static_cast<kit::View*>(tabButton[size_t(tab)].get()), static_cast<kit::View*>(tabOver[size_t(tab)].get())}) {
        kit::Rect f = v->frame();
        v->setFrame(kit::Rect(x, f.y(), f.width(), f.height()));
    }
}

void Recommend::hideTab(int tab) {
    // Marked gone so select never shows this tab again.
    tabGone_[size_t(tab)] = true;
    tabButton[size_t(tab)]->setHidden(true);
    tabOver[size_t(tab)]->setHidden(true);
}

void Recommend::select(int tab) {
    // Gone tabs are skipped. For the others, the chosen tab shows its highlight and the rest show
    // their buttons.
    for (int i = 0; i < 3; ++i) {
        if (tabGone_[size_t(i)]) continue;
        tabButton[size_t(i)]->setHidden(i == tab);
        tabOver[size_t(i)]->setHidden(i != tab);
    }
    kit::UserDefaults::standard().setBool("LOCALUSE", true);
}

void Recommend::rearrangeForEmptyTabs() {
    // Both first classes empty: tab 2 ends up alone in slot 0, and plain backgrounds fill x 107
    // and 213. Only apps empty: showRecommendPlatform does the shifting. Only platform empty: tab
    // 2 slides to 107.5 and the flag is reset.
    if (appMustHidden && platformMustHidden) {
        showRecommendVexaApp();
        placePlainBackground(107);
        placePlainBackground(213);
    } else if (appMustHidden) {
        placePlainBackground(213);
        showRecommendPlatform();
    } else if (platformMustHidden) {
        hideTab(1);
        moveTab(2, 107.5);
        placePlainBackground(213);
        platformMustHidden = false;
    }
}

void Recommend::check_fun(const std::string& cls) {
    // Counts calls. The alert shows only when this call makes the counter 1, that is, the first
    // call after viewDidLoad reset it.
    ++tableWithNothing;
    if (NetworkUnit::sharedInstance()->isNetworkDisable() && tableWithNothing == 1) {
        // Said once; the lists are local files, so this one still loads.
        kit::AlertView::create("网络", "当前没有网络", {}, "确定")->show();
    }
    // The class travels through the CLASS default; getRecommandFinished reads it back and turns it
    // into text again, e.g. "2" to 2 to "2".
    kit::UserDefaults::standard().setInteger("CLASS", StringHelper::longLongValue(cls));
    VexaRecommand::shareInstant()->setDelegate(std::static_pointer_cast<VexaRecommandDelegate>(sharedAs<Recommend>()));
    getRecommandFinished();
}

void Recommend::getRecommandFinished() {
    thumbs_.cancelAll();  // the rows change: no earlier thumbnail may land in them
    const std::string cls = std::to_string(kit::UserDefaults::standard().integerForKey("CLASS"));
    // A result with no value is treated as an empty list.
    auto entries = VexaRecommand::syncRecommandInfo(std::nullopt, cls, false).value_or(std::vector<VexaRecommand::Entry>{});
    // An empty class "1" or "2" marks its tab for hiding. The row vectors are cleared and the
    // counter is set to kEmptyMark.
    if (entries.empty()) {
        if (cls == "1") appMustHidden = true;
        if (cls == "2") platformMustHidden = true;
        name.clear();
        info.clear();
        downloadurl.clear();
        thumbaddress.clear();
        tableWithNothing = kEmptyMark;
        return;
    }
    name.clear();
    info.clear();
    downloadurl.clear();
    thumbaddress.clear();
    const std::string folder = VexaRecommand::getRecommandImgFolder();
    std::vector<std::string> thumbFiles;
    for (const auto& e : entries) {
        name.push_back(text(e, "name"));
        info.push_back(text(e, "info"));
        downloadurl.push_back(text(e, "link"));
        // A pic_uri that leaves the folder or names no existing file gets an empty path, and that
        // row shows no thumbnail.
        auto path = kit::files::safeJoin(folder, text(e, "pic_uri"));
        thumbFiles.push_back(path && kit::files::exists(*path) ? *path : std::string());
    }
    // The thumbnails came from the service: decoded off the main thread, then the rows show them.
    thumbaddress.assign(entries.size(), nullptr);
    const kit::PictureWish wish = ShownPicture::wish(kThumbSize, kit::kOutsideIconPixels);
    for (size_t i = 0; i < thumbFiles.size(); ++i) {
        if (thumbFiles[i].empty()) continue;
        thumbs_.ask(
            kit::PictureSource::fromFile(thumbFiles[i]), wish,
            [this, i](const kit::ImagePtr& thumb) {
                // The index is checked because the vectors can be shorter when a decode returns.
                // Each arrival reloads the whole table.
                if (!thumb || i >= thumbaddress.size()) return;
                thumbaddress[i] = thumb;
                if (table) table->reloadData();
            },
            std::to_string(i));
    }
    if (table) table->reloadData();
    // The delegate set in check_fun is dropped once the rows are built.
    VexaRecommand::shareInstant()->setDelegate({});
}

void Recommend::showRecommendApp() {
    // Probes the platform class first, so an empty platform tab is hidden and tab 2 slides into
    // slot 1. Class "1" loads last, so the table shows this tab's rows.
    check_fun("2");
    if (platformMustHidden) {
        hideTab(1);
        moveTab(2, kSlotX[1]);
    }
    platformMustHidden = false;
    select(0);
    check_fun("1");
    table->reloadData();
}

void Recommend::showRecommendPlatform() {
    // Probes the apps first. An empty app tab shifts tabs 1 and 2 one slot left.
    check_fun("1");
    if (appMustHidden) {
        hideTab(0);
        moveTab(1, kSlotX[0]);
        moveTab(2, kSlotX[1]);
    }
    appMustHidden = false;
    select(1);
    check_fun("2");
    table->reloadData();
}

void Recommend::showRecommendVexaApp() {
    // Probes both classes; which tabs shift depends on which are empty. E.g. with only apps empty,
    // tab 1 moves to slot 0 and tab 2 to slot 1. Both flags are reset afterwards.
    check_fun("2");
    check_fun("1");
    if (appMustHidden && platformMustHidden) {
        hideTab(0);
        hideTab(1);
        moveTab(2, kSlotX[0]);
    } else if (platformMustHidden) {
        hideTab(1);
        moveTab(2, kSlotX[1]);
    } else if (appMustHidden) {
        hideTab(0);
        moveTab(1, kSlotX[0]);
        moveTab(2, kSlotX[1]);
    }
    appMustHidden = false;
    platformMustHidden = false;
    select(2);
    check_fun("3");
    table->reloadData();
}

void Recommend::ad_click() {
    // Opens the stored ad link, if one exists.
    if (auto link = kit::UserDefaults::standard().stringForKey("AD_RECMD_LINK")) VexaUtil::openOutsideURL(*link);
}

void Recommend::goToCover() {
    is_checking = false;
    // Logs the four row-vector sizes, which getRecommandFinished keeps equal.
    kit::Log::info("recommend rows: downloadurl " + std::to_string(downloadurl.size()) + ", name " +
                   std::to_string(name.size()) + ", thumbaddress " + std::to_string(thumbaddress.size()) +
                   ", info " + std::to_string(info.size()));
}

// One line per 20 units, plus one: e.g. 45 units give 3 lines and a 45-point label.
int Recommend::infoLines(const std::string& text) { return static_cast<int>(utf16Length(text) / 20) + 1; }

// Whole 20-unit blocks decide the height. Up to 2 blocks give 86; 3 or 4 give 35 each (105, 140);
// more give 25 each, e.g. 6 blocks give 150.
double Recommend::rowHeight(const std::string& text) {
    const int n = static_cast<int>(utf16Length(text) / 20);
    if (n <= 2) return 86;
    if (n <= 4) return n * 35;
    return n * 25;
}

int Recommend::tableViewNumberOfRowsInSection(kit::TableView*, int) {
    // An empty list still shows one blank row.
    return name.empty() ? 1 : static_cast<int>(name.size());
}

double Recommend::tableViewHeightForRowAtIndexPath(kit::TableView*, const kit::IndexPath& ip) {
    // Rows out of range, including the blank row, take the default 86.
    if (name.empty() || ip.row < 0 || ip.row >= static_cast<int>(info.size())) return 86;
    return rowHeight(info[size_t(ip.row)]);
}

kit::TableViewCellPtr Recommend::tableViewCellForRowAtIndexPath(kit::TableView*, const kit::IndexPath& ip) {
    // A new cell is built for every row; none are reused.
    auto cell = std::make_shared<kit::TableViewCell>(kit::Rect(0, 0, 320, 77), "SwitchRowIdentifier");
    const bool has = !name.empty() && ip.row >= 0 && ip.row < static_cast<int>(name.size());
    const size_t row = size_t(ip.row);
    // has guards the index before thumbaddress is read; thumbaddress holds one slot per name.
    if (has && thumbaddress[row]) {
        auto frame = kit::View::make<kit::ImageView>(kit::Rect(16, 13, 58, 58.5));
        frame->setImage(kit::Image::named("recommendthumbbg.png"));
        auto thumb = kit::View::make<kit::ImageView>(kit::Rect(kit::Point(5, 4.75), kThumbSize));
        thumb->setImage(thumbaddress[row]);
        frame->addSubview(thumb);
        cell->contentView().addSubview(frame);
    }
    auto title = kit::View::make<kit::Label>(kit::Rect(90, 10, 230, 30));
    title->setFont(kit::Font::named("Helvetica", 20));
    title->setTextColor(kit::Color::rgba(33 / 255.0, 33 / 255.0, 33 / 255.0));
    title->setBackgroundColor(kit::Color::clear());
    title->setText(has ? name[row] : "");
    cell->contentView().addSubview(title);
    if (has) {
        const int lines = infoLines(info[row]);
        auto detail = kit::View::make<kit::Label>(kit::Rect(90, 38, 230, lines * 15));
        detail->setFont(kit::Font::named("Helvetica", 12));
        detail->setTextColor(kit::Color::gray(0.5));
        detail->setBackgroundColor(kit::Color::clear());
        detail->setNumberOfLines(lines);
        detail->setLineBreakMode(kit::LineBreakMode::WordWrap);
        detail->setText(info[row]);
        cell->contentView().addSubview(detail);
    }
    // Odd rows get a light tint, so row backgrounds alternate.
    if (ip.row % 2 == 1) cell->contentView().setBackgroundColor(kit::Color::rgba(248 / 255.0, 248 / 255.0, 1));
    return cell;
}

void Recommend::tableViewDidSelectRowAtIndexPath(kit::TableView* tv, const kit::IndexPath& ip) {
    // A row with no link, such as the blank row, passes an empty link.
    const bool has = ip.row >= 0 && ip.row < static_cast<int>(downloadurl.size());
    VexaUtil::openOutsideURL(has ? downloadurl[size_t(ip.row)] : "");
    tv->deselectRowAtIndexPath(ip, true);
}

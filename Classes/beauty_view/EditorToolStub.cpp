#include "Classes/beauty_view/EditorToolStub.h"

#include "Classes/shell/TitledScreen.h"
#include "kit/graphics/Color.h"
#include "kit/ui/Button.h"

EditorToolStub::EditorToolStub(const char* title, kit::Rect frame) : frame_(frame) { setTitle(title); }

void EditorToolStub::viewDidLoad() {
    if (!frame_.isEmpty()) view()->setFrame(frame_);
}

void EditorToolStub::buildStub() {
    if (built_) return;
    built_ = true;
    titled_screen::build(*this);
    // Inside the hub there is no stack to go back on: "确定" takes the back button's place.
    if (auto* back = view()->viewWithTag(titled_screen::kBackTag)) back->removeFromSuperview();
    auto sure = kit::View::make<kit::Button>(kit::Rect{10, 50, 80, 32});
    sure->setTitle("确定");
    sure->setTitleColor(kit::Color::fromWords(199, 44, 48));
    sure->setTag(kSureTag);
    std::weak_ptr<kit::ViewController> weak = selfController();
    sure->addTarget(
        [weak](kit::Control&, kit::ControlEvents) {
            if (auto self = weak.lock()) static_cast<EditorToolStub&>(*self).pressedsure();
        },
        kit::ControlEvent::TouchUpInside);
    view()->addSubview(sure);
}

void EditorToolStub::pressedsure() {
    // The hub releases this screen while it switches: stay alive until the press returns.
    auto keep = selfController();
    if (auto h = hub()) h->createView(kMainScreenNumber);
}

/*
 * Builds the favourites restaurant row on top of the restaurant row. It puts two hidden 30-point
 * image buttons in the content view, gives them fixed right-side frames while not editing, and
 * shifts the content while the delete button shows. willTransitionToState asks for layout at once
 * and again on the next main run-loop turn, so the shift also lands after the delete button is in
 * place.
 */
#include "Classes/restaurant/CollectionCell.h"

#include "kit/foundation/Device.h"
#include "kit/foundation/RunLoop.h"

using namespace kit;

namespace {

// A 30 x 30 custom button with a normal and a highlighted image; it starts hidden, so the owner
// must unhide it.
std::shared_ptr<Button> imageButton(const char* normal, const char* highlighted) {
    auto b = Button::withType(ButtonType::Custom, Rect(0, 0, 30, 30));
    b->setImage(Image::named(normal));
    b->setImage(Image::named(highlighted), ControlStates::Highlighted);
    b->setHidden(true);
    return b;
}

}  // namespace

CollectionCell::CollectionCell(TableViewCellStyle style, std::string reuseIdentifier)
    : ShopListTableCell(style, std::move(reuseIdentifier)) {
    dialBtn_ = imageButton("collection_dial.png", "collection_dial_over.png");
    addBtn_ = imageButton("collection_add.png", "collection_add_over.png");
    contentView().addSubview(dialBtn_);
    contentView().addSubview(addBtn_);
    // The selected look covers the cell's bounds; without darkBg.png it gets no pattern colour.
    auto selected = View::make(bounds());
    if (auto dark = Image::named("darkBg.png")) selected->setBackgroundColor(Color::withPattern(dark));
    setSelectedBackgroundView(selected);
}

std::shared_ptr<CollectionCell> CollectionCell::create(std::string reuseIdentifier) {
    auto cell = std::make_shared<CollectionCell>(TableViewCellStyle::Default, std::move(reuseIdentifier));
    // attachCheckBox comes from the restaurant row and is added only on this path, not by the
    // plain constructor.
    cell->attachCheckBox();
    return cell;
}

void CollectionCell::layoutSubviews() {
    ShopListTableCell::layoutSubviews();
    // The button frames are set only outside editing; during editing they are not moved here.
    if (!isEditing()) {
        dialBtn_->setFrame(Rect(230, 26, 30, 30));
        addBtn_->setFrame(Rect(277, 26, 30, 30));
    }
    // On system 7.0 and above the content view's x becomes -30 (kDeleteShift), keeping y, width
    // and height; a frame at x 0 moves to x -30.
    if (showingDeleteConfirmation() && Device::systemVersionNumber() >= 7.0) {
        Rect f = contentView().frame();
        contentView().setFrame(Rect(-kDeleteShift, f.y(), f.width(), f.height()));
    }
}

void CollectionCell::willTransitionToState(unsigned state) {
    // Only a state that includes the delete-confirmation bit goes on.
    if (!(state & kStateShowingDeleteConfirmationMask)) return;
    // The delete button appears after this call: lay out now and once more on the next turn,
    // when the platform has put it in.
    setNeedsLayout();
    // The weak pointer lets the posted pass skip a cell that is gone by the next turn.
    std::weak_ptr<View> weak = self();
    RunLoop::main().post([weak] {
        if (auto v = weak.lock()) v->layoutSubviews();
    });
}

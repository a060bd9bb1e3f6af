/*
 * Builds the empty review row once, in the constructor: an icon, two grey lines of text and a send
 * button, all added to the content view with fixed frames. No action is attached here. The button
 * carries kSendButtonTag so the owner can find it in the content view and attach one.
 */
#include "Classes/community/NoneZorazReviewCell.h"

#include "kit/ui/Button.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"

using namespace kit;

NoneZorazReviewCell::NoneZorazReviewCell(std::string reuseIdentifier)
    : TableViewCell(Rect(0, 0, 320, 44), std::move(reuseIdentifier)) {
    const Color grey = Color::fromWords(102, 102, 102);
    auto picture = View::make<ImageView>(Rect(50, 41, 38, 38));
    picture->setBackgroundColor(Color::clear());
    picture->setImage(Image::named("vexaIconForNone.png"));
    contentView().addSubview(picture);

    auto first = View::make<Label>(Rect(90, 50, 40, 40));
    first->setText("当前没有人发微博呢!!");
    first->setFont(Font::boldSystemFont(20));
    first->setTextColor(grey);
    first->setBackgroundColor(Color::clear());
    // The first label is resized to fit its text, so only its origin is fixed.
    first->sizeToFit();
    contentView().addSubview(first);

    auto second = View::make<Label>(Rect(0, 95, 320, 30));
    second->setText("还等什么?!赶快发一条吧!");
    second->setFont(Font::boldSystemFont(16));
    second->setTextColor(grey);
    second->setTextAlignment(TextAlignment::Center);
    second->setBackgroundColor(Color::clear());
    contentView().addSubview(second);

    // The button is centred in the 320-point row: 86.5 + 147/2 = 160.
    auto send = View::make<Button>(Rect(86.5, 150, 147, 43));
    send->setBackgroundColor(Color::clear());
    send->setImage(Image::named("sendBtnForNone.png"));
    send->setImage(Image::named("sendBtnForNone_over.png"), ControlStates::Highlighted);
    send->setTag(kSendButtonTag);
    contentView().addSubview(send);
}

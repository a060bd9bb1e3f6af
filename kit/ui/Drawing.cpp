// Content drawing of the built-in views.
#include "kit/ui/Bars.h"
#include "kit/ui/Button.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/TableView.h"

namespace kit {

void Label::draw(BitmapContext&, const Rect&) {}
void ImageView::draw(BitmapContext&, const Rect&) {}
void Button::draw(BitmapContext&, const Rect&) {}
void Toolbar::draw(BitmapContext&, const Rect&) {}
void NavigationBar::draw(BitmapContext&, const Rect&) {}
void TableViewCell::draw(BitmapContext&, const Rect&) {}
void TableView::draw(BitmapContext&, const Rect&) {}

}  // namespace kit

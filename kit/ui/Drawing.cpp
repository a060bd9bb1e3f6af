// Content drawing of the built-in views.
#include "kit/ui/Bars.h"
#include "kit/ui/Button.h"
#include "kit/ui/Controls.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/PickerView.h"
#include "kit/ui/SearchBar.h"
#include "kit/ui/TableView.h"
#include "kit/ui/TextField.h"

namespace kit {

void Label::draw(BitmapContext&, const Rect&) {}
void ImageView::draw(BitmapContext&, const Rect&) {}
void Button::draw(BitmapContext&, const Rect&) {}
void Toolbar::draw(BitmapContext&, const Rect&) {}
void NavigationBar::draw(BitmapContext&, const Rect&) {}
void TableViewCell::draw(BitmapContext&, const Rect&) {}
void TableView::draw(BitmapContext&, const Rect&) {}
void TextField::draw(BitmapContext&, const Rect&) {}
void TextView::draw(BitmapContext&, const Rect&) {}
void Switch::draw(BitmapContext&, const Rect&) {}
void Slider::draw(BitmapContext&, const Rect&) {}
void SegmentedControl::draw(BitmapContext&, const Rect&) {}
void PageControl::draw(BitmapContext&, const Rect&) {}
void ActivityIndicatorView::draw(BitmapContext&, const Rect&) {}
void ProgressView::draw(BitmapContext&, const Rect&) {}
void SearchBar::draw(BitmapContext&, const Rect&) {}
void PickerView::draw(BitmapContext&, const Rect&) {}

}  // namespace kit

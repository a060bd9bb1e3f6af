/*
 * Lets the base view handle a finished touch first, then tells the weak delegate: the pin view
 * only for one touch with one tap, the map view for every touch end.
 */
#include "Classes/restaurant/KWXMapAnnotation.h"

void KWAnnotationView::touchesEnded(const kit::Touches& t, const kit::Event& e) {
    auto keep = self();
    kit::PinAnnotationView::touchesEnded(t, e);
    if (t.size() == 1 && t.front()->tapCount == 1) {
        if (auto d = delegate.lock()) d->annotationViewDidClicked(this);
    }
}

void KWMapView::touchesEnded(const kit::Touches& t, const kit::Event& e) {
    auto keep = self();
    kit::MapView::touchesEnded(t, e);
    if (auto d = toucheDelegate.lock()) d->mapViewTouchDidClicked(this);
}

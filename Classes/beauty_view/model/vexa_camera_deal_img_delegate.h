#pragma once
// Receives the result of a processing job on the main thread, one operation per deal
// type. Never owned by the job; the operations a receiver does not take do nothing.
#include "kit/graphics/Image.h"

class vexa_camera_deal_img_delegate {
public:
    virtual ~vexa_camera_deal_img_delegate() = default;
    virtual void finished_img(const kit::ImagePtr& image) { (void)image; }
    virtual void finished_view(const kit::ImagePtr& image) { (void)image; }
    virtual void finished_pinjie(const kit::ImagePtr& image) { (void)image; }
    virtual void finished_Superimposed(const kit::ImagePtr& image) { (void)image; }
};

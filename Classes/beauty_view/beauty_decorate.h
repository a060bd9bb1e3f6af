#pragma once
// A decoration item of a strip: its touch marks it and tells its delegate which decoration
// to create (or, for the "none" item, to delete them all); it processes nothing itself.
#include <map>
#include <memory>
#include <string>

#include "Classes/beauty_view/BaseImageView.h"

// Whoever places decorations for a strip; never owned by the items.
class createDecorateDelegate {
public:
    virtual ~createDecorateDelegate() = default;
    virtual void set_img_string(const std::string& key) { (void)key; }
    // The argument is always none.
    virtual void create_decorate(const void* unused) { (void)unused; }
    virtual void delete_all_decorate(const void* unused) { (void)unused; }
};

class beauty_decorate : public BaseImageView {
public:
    // Brush decorations are drawn, not placed: no event, no creation.
    static constexpr const char* kBrushPrefix = "beauty_decorate_bishua_";

    using BaseImageView::BaseImageView;
    using BaseImageView::setButtonArray;

    // Statistics event ids (decimal text) by "beauty_decorate_pic_smoke_<mark tag>.png".
    void setPushId(std::weak_ptr<const std::map<std::string, std::string>> ids) override { pushIdDic = std::move(ids); }
    // The marks of the decoration items.
    void setButtonArray(std::weak_ptr<ItemMarks> marks) { _button_array = std::move(marks); }
    void setDelegate(std::weak_ptr<createDecorateDelegate> d) { delegate = std::move(d); }

    void touchesBegan(const kit::Touches& touches, const kit::Event& event) override;

protected:
    void pass() override {}

private:
    std::weak_ptr<ItemMarks> _button_array;
    std::weak_ptr<const std::map<std::string, std::string>> pushIdDic;
    std::weak_ptr<createDecorateDelegate> delegate;
};

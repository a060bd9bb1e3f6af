#pragma once
// The form rows of the share-account family: a caption and a text field on the input
// picture "shareinputbg.png", over a half-transparent black cell. No screen makes them yet.
#include <memory>
#include <string>

#include "kit/graphics/Image.h"
#include "kit/ui/TableView.h"

namespace kit {
class ImageView;
class Label;
class TextField;
}  // namespace kit

// What the two rows share: the picture, the caption and the field, laid out from the content
// view's size (the field keeps its place while the row is being edited).
class AccountInputTableCell : public kit::TableViewCell {
public:
    kit::ImageView& bkgImageView() { return *bkgImageView_; }
    kit::Label& title() { return *title_; }
    void layoutSubviews() override;

protected:
    AccountInputTableCell(std::string reuseIdentifier, kit::ImagePtr background);
    // The field made with the row's common look, added over the picture.
    std::shared_ptr<kit::TextField> addField();

private:
    std::shared_ptr<kit::ImageView> bkgImageView_;
    std::shared_ptr<kit::Label> title_;
    std::shared_ptr<kit::TextField> field_;
};

// A name row: e-mail keyboard.
class UserNameTableCell : public AccountInputTableCell {
public:
    explicit UserNameTableCell(std::string reuseIdentifier = {});
    kit::TextField& userName() { return *userName_; }

private:
    std::shared_ptr<kit::TextField> userName_;
};

// A password row: secure entry, placeholder "请输入密码"; its picture read from the bundle file.
class PasswordTableCell : public AccountInputTableCell {
public:
    explicit PasswordTableCell(std::string reuseIdentifier = {});
    kit::TextField& password() { return *password_; }

private:
    std::shared_ptr<kit::TextField> password_;
};

/*
 * Checks the user-name and password table cells: their title, text field and background rows are
 * placed from the content view's size, the name field keeps its frame while editing even when the
 * cell grows, and both fields come with fixed settings such as keyboard type and secure entry.
 */
#include <gtest/gtest.h>

#include "Classes/accounts/UserNameTableCell.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/TextField.h"
#include "tests/support/TempHome.h"

namespace {

// Expected frames for 25-point rows centred in height h and then moved 5 points down; for h=44, y0
// is 14.5, the field sits at y 18.5 with width w-110, and the background sits at y 16.5 with width
// w-30.
template <typename Cell>
void expectLayout(Cell& cell, kit::TextField& field, double w, double h) {
    const double y0 = (h - 25) / 2 + 5;
    EXPECT_EQ(cell.title().frame(), kit::Rect(20, y0, 70, 25));
    EXPECT_EQ(field.frame(), kit::Rect(95, y0 + 4, w - 110, 25));
    EXPECT_EQ(cell.bkgImageView().frame(), kit::Rect(25, y0 + 2, w - 30, 25));
}

}  // namespace

TEST(AccountInputCells, LayOutFromTheContentSizeExceptWhileEditing) {
    razoz::test::TempHome home;
    // The last case, h=25, gives y0=5, so the layout is also checked when the row is no taller
    // than the field.
    struct Case {
        double w, h;
    } cases[] = {{320, 44}, {300, 60}, {320, 25}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        UserNameTableCell name("name");
        PasswordTableCell password("password");
        for (kit::TableViewCell* cell : {static_cast<kit::TableViewCell*>(&name), static_cast<kit::TableViewCell*>(&password)}) {
            cell->setFrame(kit::Rect(0, 0, c.w, c.h));
            cell->layoutSubviews();
        }
        // Expectations use the content view's bounds rather than the cell frame; password reuses
        // name's measurement because both cells were given the same frame.
        const double w = name.contentView().bounds().width(), h = name.contentView().bounds().height();
        expectLayout(name, name.userName(), w, h);
        expectLayout(password, password.password(), w, h);

        // While editing the rows keep their places.
        const kit::Rect before = name.userName().frame();
        // With editing on and the cell 40 points taller, a fresh layout must leave the field
        // exactly where it was.
        name.setEditing(true);
        name.setFrame(kit::Rect(0, 0, c.w, c.h + 40));
        name.layoutSubviews();
        EXPECT_EQ(name.userName().frame(), before);
    }
}

TEST(AccountInputCells, NameAndPasswordFields) {
    razoz::test::TempHome home;
    UserNameTableCell name;
    PasswordTableCell password;
    EXPECT_EQ(name.selectionStyle(), kit::TableViewCellSelectionStyle::None);
    EXPECT_EQ(name.backgroundColor(), kit::Color::black().withAlpha(0.5));
    EXPECT_EQ(name.title().textAlignment(), kit::TextAlignment::Right);
    for (kit::TextField* field : {&name.userName(), &password.password()}) {
        EXPECT_TRUE(field->isEnabled());
        EXPECT_EQ(field->borderStyle(), kit::TextBorderStyle::None);
        EXPECT_EQ(field->clearButtonMode(), kit::TextFieldViewMode::WhileEditing);
        EXPECT_EQ(field->returnKeyType(), kit::ReturnKeyType::Default);
        EXPECT_EQ(field->textAlignment(), kit::TextAlignment::Left);
    }
    EXPECT_EQ(name.userName().keyboardType(), kit::KeyboardType::EmailAddress);
    EXPECT_FALSE(name.userName().isSecureTextEntry());
    EXPECT_EQ(password.password().keyboardType(), kit::KeyboardType::Default);
    EXPECT_TRUE(password.password().isSecureTextEntry());
    EXPECT_EQ(password.password().placeholder(), "请输入密码");
}

/*
 * Checks the personal-page cells. The button bar's switch posts one of two notifications through
 * the default notification centre, chosen by the selected index. Each cell builds its labels,
 * frames and images in its constructor. A default-built Topic has every text field empty.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Classes/community/PersonalViewCells.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/ui/Button.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"

TEST(PersonalCellsTest, TheSwitchPostsRecordOrPersonalData) {
    std::vector<std::string> heard;
    auto& centre = kit::NotificationCenter::defaultCenter();
    // Both observers append to the same vector, so it records the order of posts across the two
    // names.
    auto a = centre.addObserver("Record", [&](const kit::Notification& n) { heard.push_back(n.name); });
    auto b = centre.addObserver("PersonalData", [&](const kit::Notification& n) { heard.push_back(n.name); });
    auto cell = std::make_shared<PersonalView_ButtonBarCell>("bar");
    // The test calls valueChange itself, with the bar as sender, after each selection. As the
    // expectation below shows, index 1 posts PersonalData and index 0 posts Record.
    for (int index : {1, 0, 1}) {
        cell->btnBar->setSelectedIndex(index);
        cell->valueChange(cell->btnBar.get());
    }
    EXPECT_EQ(heard, (std::vector<std::string>{"PersonalData", "Record", "PersonalData"}));
    // Title order matches the indices, the first title being index 0.
    EXPECT_EQ(cell->btnBar->btns(), (std::vector<std::string>{"记录", "个人数据"}));
}

TEST(PersonalCellsTest, CellsBuildTheirSubviewsWithPictures) {
    PersonalView_UserInfoCell info("info");
    EXPECT_EQ(info.iconView->frame(), kit::Rect(10, 10, 100, 100));
    EXPECT_EQ(info.loginNameLabel->text(), "用  户  名:");
    EXPECT_EQ(info.locationLabel->text(), "地      区:");
    EXPECT_EQ(info.signatureLabel->frame(), kit::Rect(120, 75, 190, 30));
    EXPECT_TRUE(info.sexView->image());
    EXPECT_TRUE(info.moreButton->currentImage());

    PersonalView_RecordMapCell map("map");
    EXPECT_EQ(map.mapLabel->text(), "觅食地图");
    EXPECT_TRUE(map.mapBtn->currentImage());
    EXPECT_EQ(map.lineView->frame().y(), 30);

    PersonalView_PersonalDataCell data("data");
    EXPECT_EQ(data.lineView->frame().y(), 48);
    EXPECT_TRUE(data.accesoryButton->currentImage());
    // The data cell leaves its credit button unbuilt, and the record cell below leaves its title
    // and time labels null.
    EXPECT_FALSE(data.creditInfoButton);

    PersonalView_RecordCell record("record");
    EXPECT_FALSE(record.resTitleLabel);
    EXPECT_FALSE(record.addTimeLabel);
}

TEST(PersonalCellsTest, ANewTopicIsAllEmptyText) {
    const Topic t;
    // Taking pointers lets one loop compare all ten string fields without copying them.
    for (const std::string* f : {&t.topicId, &t.title, &t.content, &t.endTime, &t.join, &t.click, &t.imageUrl,
                                 &t.keyword, &t.resId, &t.resTitle})
        EXPECT_EQ(*f, "");
}

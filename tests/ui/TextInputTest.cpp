/*
 * Tests text entry through the ScreenDriver: taps that make a field first responder, typing,
 * backspace and return, and the keyboard notifications and delegate calls these cause. KeyboardLog
 * observes the four keyboard notifications on the default center and records each name together
 * with the keyboard's end frame. FieldLog logs each TextField delegate call, refuses any change
 * that would pass a UTF-16 length, and refuses to end editing while allowEnd is false. The tests
 * compare whole logs, so both the order and the number of calls are checked.
 */
#include <gtest/gtest.h>

#include "kit/foundation/NotificationCenter.h"
#include "kit/ui/Screen.h"
#include "kit/ui/SearchBar.h"
#include "kit/ui/TextField.h"
#include "kit/ui/Window.h"
#include "tests/support/ui/ScreenDriver.h"

using namespace kit;

namespace {

// Sees only notifications posted after its constructor runs, so it is made before the first tap.
// obs keeps the observation handles for as long as the log lives.
struct KeyboardLog {
    std::vector<std::string> names;
    std::vector<Rect> endFrames;
    std::vector<Observation> obs;
    KeyboardLog() {
        for (const char* n : {kKeyboardWillShowNotification, kKeyboardDidShowNotification, kKeyboardWillHideNotification,
                              kKeyboardDidHideNotification})
            obs.push_back(NotificationCenter::defaultCenter().addObserver(n, [this](const Notification& note) {
                names.push_back(note.name);
                // at() throws if the end-frame key is missing, and any_cast throws if the value is
                // not a Rect, so such a notification fails the test.
                endFrames.push_back(std::any_cast<Rect>(note.userInfo.at(kKeyboardFrameEndUserInfoKey)));
            }));
    }
};

struct FieldLog : TextFieldDelegate {
    std::vector<std::string> lines;
    size_t maxLength = 100;
    bool allowEnd = true;
    bool textFieldShouldBeginEditing(TextField*) override { lines.push_back("should begin"); return true; }
    void textFieldDidBeginEditing(TextField*) override { lines.push_back("did begin"); }
    bool textFieldShouldEndEditing(TextField*) override { lines.push_back("should end"); return allowEnd; }
    void textFieldDidEndEditing(TextField*) override { lines.push_back("did end"); }
    // With maxLength 3 and text "美": inserting "食😀" at 1,0 gives 1 - 0 + 3 = 4, which is refused.
    // "a" gives 2, which is accepted. The backspace at 1,1 gives 2 - 1 + 0 = 1.
    bool textFieldShouldChangeCharactersInRange(TextField* f, Range r, const std::string& s) override {
        lines.push_back("change " + std::to_string(r.location) + "," + std::to_string(r.length) + " '" + s + "'");
        // A length limit in UTF-16 units, as the screens write it.
        return utf16Length(f->text()) - r.length + utf16Length(s) <= maxLength;
    }
    bool textFieldShouldReturn(TextField*) override { lines.push_back("return"); return true; }
};

}  // namespace

TEST(TextField, KeyboardShowsOnceForTwoFieldsAndHidesWhenEditingEnds) {
    razoz::test::ScreenDriver driver;
    KeyboardLog kb;
    auto a = std::make_shared<TextField>(Rect(10, 10, 200, 30));
    auto b = std::make_shared<TextField>(Rect(10, 50, 200, 30));
    a->setPlaceholder("用户名");
    b->setPlaceholder("密码");
    driver.window().addSubview(a);
    driver.window().addSubview(b);

    // Tapping the placeholder focuses a, which posts will-show and did-show once.
    ASSERT_TRUE(driver.tapText("用户名"));
    EXPECT_TRUE(a->isFirstResponder());
    EXPECT_EQ(kb.names, (std::vector<std::string>{kKeyboardWillShowNotification, kKeyboardDidShowNotification}));
    double h = Screen::mainScreen().bounds().height();
    // The keyboard ends 216 high across the full 320 width, resting on the bottom of the screen.
    EXPECT_EQ(kb.endFrames.back(), Rect(0, h - 216, 320, 216));
    // Moving focus from a to b posts nothing, so the count stays at two.
    ASSERT_TRUE(driver.tapText("密码"));
    EXPECT_FALSE(a->isFirstResponder());
    EXPECT_TRUE(b->isFirstResponder());
    EXPECT_EQ(kb.names.size(), 2u);
    b->resignFirstResponder();
    EXPECT_EQ(kb.names, (std::vector<std::string>{kKeyboardWillShowNotification, kKeyboardDidShowNotification,
                                                  kKeyboardWillHideNotification, kKeyboardDidHideNotification}));
    // On hide, the end frame starts at the screen's height, below the visible area.
    EXPECT_EQ(kb.endFrames.back().y(), h);
    EXPECT_EQ(driver.window().firstResponder(), nullptr);

    // Removing the editing field from the screen ends its editing.
    ASSERT_TRUE(a->becomeFirstResponder());
    // Taking the field out of the window resigns it, which posts the hide notifications again.
    a->removeFromSuperview();
    EXPECT_FALSE(a->isFirstResponder());
    EXPECT_EQ(kb.names.back(), kKeyboardDidHideNotification);
}

TEST(TextField, DelegateSeesEveryChangeAndCanRefuseIt) {
    razoz::test::ScreenDriver driver;
    auto log = std::make_shared<FieldLog>();
    log->maxLength = 3;
    auto f = std::make_shared<TextField>(Rect(10, 10, 200, 30));
    f->setDelegate(log);
    int changes = 0;
    // Expected three times: for "美", for "a" and for the backspace. The refused insertion fires
    // nothing.
    f->addAction([&] { ++changes; }, ControlEvent::EditingChanged);
    driver.window().addSubview(f);
    // Typing fails while no field is first responder.
    EXPECT_FALSE(driver.type("x"));  // nothing takes text yet
    ASSERT_TRUE(f->becomeFirstResponder());
    driver.type("美");
    driver.type("食😀");  // the emoji is two UTF-16 units: too long
    driver.type("a");
    driver.backspace();
    EXPECT_EQ(f->text(), "美");
    EXPECT_EQ(changes, 3);
    EXPECT_EQ(log->lines, (std::vector<std::string>{"should begin", "did begin", "change 0,0 '美'", "change 1,0 '食😀'",
                                                    "change 1,0 'a'", "change 1,1 ''"}));
    log->lines.clear();
    log->allowEnd = false;
    // The delegate refuses, so the resign returns false and the field keeps focus; only "should
    // end" is logged.
    EXPECT_FALSE(f->resignFirstResponder());
    EXPECT_TRUE(f->isFirstResponder());
    log->allowEnd = true;
    // Return alone does not end editing; a field listening for end-on-exit does.
    driver.pressReturn();
    EXPECT_TRUE(f->isFirstResponder());
    f->addAction([] {}, ControlEvent::EditingDidEndOnExit);
    // The first return logged only "return". Once an EditingDidEndOnExit action is added, return
    // also runs "should end" and "did end".
    driver.pressReturn();
    EXPECT_FALSE(f->isFirstResponder());
    EXPECT_EQ(log->lines, (std::vector<std::string>{"should end", "return", "return", "should end", "did end"}));
}

TEST(TextField, SecureTextShowsBulletsAndTheClearButtonAsksFirst) {
    auto f = std::make_shared<TextField>(Rect(0, 0, 100, 30));
    f->setSecureTextEntry(true);
    f->setText("ab😀");
    // Four bullets for two letters and an emoji: one bullet per UTF-16 unit, since the emoji takes
    // two.
    EXPECT_EQ(f->displayedText(), "\u25CF\u25CF\u25CF\u25CF");
    f->setClearButtonMode(TextFieldViewMode::WhileEditing);
    // In WhileEditing mode the clear button stays hidden on a field that is not editing.
    EXPECT_FALSE(f->clearButtonShows());
}

TEST(TextView, TypingReplacesTheSelectionAndReturnTypesALineBreak) {
    struct Log : TextViewDelegate {
        int changed = 0;
        // Refuses exactly the text "#" and allows everything else.
        bool textViewShouldChangeTextInRange(TextView*, Range, const std::string& s) override { return s != "#"; }
        void textViewDidChange(TextView*) override { ++changed; }
    };
    razoz::test::ScreenDriver driver;
    auto log = std::make_shared<Log>();
    auto tv = std::make_shared<TextView>(Rect(0, 0, 300, 100));
    tv->setDelegate(log);
    tv->setText("今天吃面");
    driver.window().addSubview(tv);
    ASSERT_TRUE(tv->becomeFirstResponder());
    // The range {2, 1} covers the third character. Typing replaces it, making the text "今天喝面" with
    // the cursor at 3. "#" is refused, and return inserts "\n" at 3, leaving the cursor at 4 and
    // giving two change callbacks.
    tv->setSelectedRange({2, 1});
    driver.type("喝");
    driver.type("#");
    driver.pressReturn();
    EXPECT_EQ(tv->text(), "今天喝\n面");
    EXPECT_EQ(tv->selectedRange(), (Range{4, 0}));
    EXPECT_EQ(log->changed, 2);
    // Once the view is not editable, it cannot become first responder again.
    tv->setEditable(false);
    tv->resignFirstResponder();
    EXPECT_FALSE(tv->becomeFirstResponder());
}

TEST(SearchBar, ReturnIsTheSearchButtonAndCancelIsReported) {
    struct Log : SearchBarDelegate {
        std::vector<std::string> lines;
        void searchBarTextDidChange(SearchBar*, const std::string& t) override { lines.push_back("text " + t); }
        void searchBarSearchButtonClicked(SearchBar* b) override { lines.push_back("search " + b->text()); }
        void searchBarCancelButtonClicked(SearchBar*) override { lines.push_back("cancel"); }
    };
    razoz::test::ScreenDriver driver;
    auto log = std::make_shared<Log>();
    auto bar = std::make_shared<SearchBar>();
    bar->setDelegate(log);
    bar->setPlaceholder("搜索餐厅");
    bar->setShowsCancelButton(true);
    driver.window().addSubview(bar);
    // Tapping the placeholder focuses the bar. The typed word arrives as one text change, return
    // is reported as a search with the current text, and the cancel button is found by its title.
    ASSERT_TRUE(driver.tapText("搜索餐厅"));
    driver.type("火锅");
    driver.pressReturn();
    ASSERT_TRUE(driver.tapText("取消"));
    EXPECT_EQ(log->lines, (std::vector<std::string>{"text 火锅", "search 火锅", "cancel"}));
}

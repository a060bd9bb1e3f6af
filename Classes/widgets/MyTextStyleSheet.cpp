/*
 * Builds the app's named text styles and installs this sheet as the global one. The constructor
 * registers every style at once; installIfNeeded is the only place a sheet is made.
 */
#include "Classes/widgets/MyTextStyleSheet.h"

#include <memory>

using kit::Color;
using kit::StyleState;
using kit::TextStyle;

// Each style is set under one name for both the normal and the highlighted state, so a span looks
// the same whichever state it is drawn in.
MyTextStyleSheet::MyTextStyleSheet() {
    auto both = [this](const char* name, const TextStyle& s) {
        setStyle(name, StyleState::Normal, s);
        setStyle(name, StyleState::Highlighted, s);
    };
    TextStyle white;
    white.textColor = Color::white();
    both("whiteText", white);
    TextStyle large;
    large.font = kit::Font::systemFont(32);
    both("largeText", large);
    TextStyle small;
    small.font = kit::Font::systemFont(12);
    both("smallText", small);
    TextStyle floated;
    floated.margin = {0, 0, 5, 5};
    floated.floatLeft = true;
    both("floated", floated);
    TextStyle blueBox;
    blueBox.cornerRadius = 6;
    blueBox.inset = {0, -5, -4, -6};
    blueBox.shadowColor = Color::gray();
    blueBox.shadowBlur = 2;
    blueBox.shadowOffset = {1, 1};
    blueBox.fillColor = Color::rgba(0, 1, 1);
    blueBox.borderColor = Color::gray();
    blueBox.borderWidth = 1;
    both("blueBox", blueBox);
    TextStyle inlineBox;
    inlineBox.fillColor = Color::blue();
    inlineBox.padding = {5, 13, 5, 13};
    inlineBox.borderColor = Color::black();
    inlineBox.borderWidth = 1;
    both("inlineBox", inlineBox);
    TextStyle inlineBox2;
    inlineBox2.fillColor = Color::rgba(0, 1, 1);
    inlineBox2.margin = {5, 50, 0, 50};
    inlineBox2.padding = {0, 13, 0, 13};
    both("inlineBox2", inlineBox2);
}

// Overrides the base sheet's link colour; none of the styles above sets a link colour of its own.
Color MyTextStyleSheet::linkTextColor() const { return Color::fromWords(199, 44, 48); }

void MyTextStyleSheet::installIfNeeded() {
    // dynamic_pointer_cast gives null both when no global sheet is set and when it is of another
    // class, so either case installs a new one; a sheet of this class already in place is kept, so
    // repeated calls build nothing.
    if (std::dynamic_pointer_cast<MyTextStyleSheet>(kit::StyleSheet::globalStyleSheet())) return;
    kit::StyleSheet::setGlobalStyleSheet(std::make_shared<MyTextStyleSheet>());
}

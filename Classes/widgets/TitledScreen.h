#pragma once
// The body of a screen whose subsystem has not filled it in yet: its title in a label and
// a back button that pops it, or closes it when it is the root of a presented stack. Also the
// navigation-bar title and back item that pushed screens share.
#include "kit/ui/ViewController.h"

namespace titled_screen {

constexpr int kTitleTag = 900;
constexpr int kBackTag = 901;

// Lays the title and the back button on the controller's view.
void build(kit::ViewController& vc);
// Pops the controller, or dismisses the stack it is the root of.
void goBack(kit::ViewController& vc);

// The controller's title as the bar's title view and a back item that pops it.
void setNavigationBar(kit::ViewController& vc);
// The back item alone: pops the controller off its navigation stack.
void setPopBackItem(kit::ViewController& vc);
// A screen pushed on a navigation stack: the bar as above and its title in a label.
void buildPushed(kit::ViewController& vc);

}  // namespace titled_screen

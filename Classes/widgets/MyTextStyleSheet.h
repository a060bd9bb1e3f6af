#pragma once
// The app's style sheet for post texts: the red link colour and the named box and text styles.
// Screens that show posts install it as the global sheet unless one is already in place.
#include "kit/ui/StyledText.h"

class MyTextStyleSheet : public kit::StyleSheet {
public:
    MyTextStyleSheet();
    kit::Color linkTextColor() const override;

    // Installs a new sheet unless the global one is already this kind.
    static void installIfNeeded();
};

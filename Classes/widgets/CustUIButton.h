#pragma once
// A button bound to an entry module and to its position in the module list.
#include <memory>

#include "Classes/base/Modular.h"
#include "kit/ui/Button.h"

class CustUIButton : public kit::Button {
public:
    // The second argument is the module's index, not the view tag (which stays 0).
    CustUIButton(std::shared_ptr<Modular> modular, int index) : modular(std::move(modular)), index(index) {}

    std::shared_ptr<Modular> modular;
    int index = 0;
};

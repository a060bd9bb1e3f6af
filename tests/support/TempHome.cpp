#include "tests/support/TempHome.h"

#include <cstdlib>
#include <stdexcept>

#include "kit/foundation/Files.h"
#include "kit/foundation/Paths.h"
#include "kit/foundation/Settings.h"
#include "kit/foundation/UserDefaults.h"

namespace razoz::test {

TempHome::TempHome() {
    std::string tmpl = "/tmp/razoz-test-XXXXXX";
    if (!::mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
    path_ = tmpl;
    previous_ = kit::Paths::home();
    kit::Paths::setHome(path_);
    kit::Paths::ensureLayout();
    kit::Settings::shared().reload();
    kit::UserDefaults::resetForHome();
}

TempHome::~TempHome() {
    kit::Paths::setHome(previous_);
    kit::Settings::shared().reload();
    kit::UserDefaults::resetForHome();
    kit::files::removeAll(path_);
}

}  // namespace razoz::test

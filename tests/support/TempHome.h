#pragma once
// A fresh app home for one test: points kit::Paths (and the settings) at a temporary
// folder and removes it afterwards.
#include <string>

namespace razoz::test {

class TempHome {
public:
    TempHome();
    ~TempHome();
    TempHome(const TempHome&) = delete;
    TempHome& operator=(const TempHome&) = delete;
    const std::string& path() const { return path_; }

private:
    std::string path_;
    std::string previous_;
};

}  // namespace razoz::test

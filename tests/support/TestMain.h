#pragma once
// What every test program's entry (TestMain.cpp) sets up for the whole program.
#include <string>
#include <vector>

namespace razoz::test {

// The program's own empty home, made in the temporary folder (TempHome.h) before anything
// runs: the home outside every TempHome, whatever RAZOZ_HOME or HOME say.
const char* processHome();

// Installed for every test program: an outside picture decoded on the main thread fails the
// test that did it (screens ask the picture door instead).
void failOnMainThreadDecode();

// Every folder makeTestHome (TempHome.h) made in this program, oldest first: at exit none may be
// left.
std::vector<std::string> testHomesMade();

}  // namespace razoz::test

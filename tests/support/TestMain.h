#pragma once
// What every test program's entry (TestMain.cpp) sets up for the whole program.

namespace razoz::test {

// The program's own empty home, made in the temporary folder (TempHome.h) before anything
// runs: the home outside every TempHome, whatever RAZOZ_HOME or HOME say.
const char* processHome();

}  // namespace razoz::test

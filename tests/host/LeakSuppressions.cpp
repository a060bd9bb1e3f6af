// fontconfig keeps its caches for the life of the process; the leak checker should not count them.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

// Linked into the sanitizer build of the test programs that open windows: the system's EGL and
// OpenGL drivers keep memory until the process ends, from code that is unloaded by the time leaks
// are checked, so only memory errors and undefined behaviour are checked here.
extern "C" const char *__asan_default_options() { return "detect_leaks=0"; }

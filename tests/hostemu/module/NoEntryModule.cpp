// A shared library that is no extension module: it lacks the entry points.
extern "C" __attribute__((visibility("default"))) int NotAModule() { return 0; }

// Mesa's software driver keeps some allocations of compiled display lists past glDeleteLists and the context's
// end (the lighting preview draws through it); the leak checker is told to overlook what the driver itself
// allocated, and nothing else.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:swrast_dri.so\n";
}

// Memory is overwritten as it is freed, so that code reading an object after its end crashes there
// rather than reading it back unchanged. Qt's own code (a signal's emission returning into the
// socket that sent it) is not instrumented by the sanitizers: with its freed memory left as it was,
// a socket deleted under its own signal would go unnoticed. In an AddressSanitizer build its
// allocator fills what is freed; CTest runs the ordinary build with glibc's allocator doing the same
// (tests/CMakeLists.txt).

extern "C" __attribute__((visibility("default"), used)) const char* __asan_default_options()
{
    return "max_free_fill_size=65536:free_fill_byte=85";
}

// Sanitizer options of the sanitized script tests, built into the executable so that every way of
// starting it (ctest, a debugger, by hand) checks the same.
extern "C" const char *__asan_default_options()
{
    return "detect_leaks=1";
}

extern "C" const char *__ubsan_default_options()
{
    return "print_stacktrace=1:halt_on_error=1";
}

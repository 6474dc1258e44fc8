// In a build with the sanitizers, their reports end the program with exit
// codes of their own, so whoever runs it (the tests' program runner) can tell
// a fault the sanitizers found from the program's own exit 1 (a failed
// program or picture): AddressSanitizer and LeakSanitizer exit with 86,
// UndefinedBehaviorSanitizer with 87. Options in the environment
// (ASAN_OPTIONS, UBSAN_OPTIONS) still add to these. Nothing in other builds.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define DOSGFX_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define DOSGFX_ASAN 1
#endif

#if DOSGFX_ASAN
extern "C" const char* __asan_default_options()
{
    return "exitcode=86";
}
extern "C" const char* __lsan_default_options()
{
    return "exitcode=86";
}
extern "C" const char* __ubsan_default_options()
{
    return "exitcode=87:print_stacktrace=1";
}
#endif

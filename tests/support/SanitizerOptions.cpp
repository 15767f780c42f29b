// What the address sanitizer needs in every test program, whoever runs it and with whatever options.

#if defined(__SANITIZE_ADDRESS__) && defined(__GNUC__)

/// The sanitizer takes the 16 bytes before a thread-local block of a loaded module for a header of its own whenever
/// the block happens to begin 16 bytes into a page, and its leak check at exit then crashes on the address that it read
/// there. Where the block lands depends on the allocations before it, so only some orders of faults meet this. The
/// producers' last errors are such blocks, and they point to literals only: nothing is lost by not following them.
extern "C" __attribute__((visibility("default"))) const char* __asan_default_options()
{
    return "intercept_tls_get_addr=0";
}

#endif

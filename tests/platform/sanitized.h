#pragma once

// SKEIN_SANITIZED is defined in a build with AddressSanitizer or ThreadSanitizer, which keep some
// signals (SIGBUS among them) for themselves and report a fault before the program's own ending.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define SKEIN_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define SKEIN_SANITIZED 1
#endif
#endif

// Whether the test program runs under AddressSanitizer or ThreadSanitizer (gcc says so by a macro,
// clang by __has_feature). Tests that walk much real data may take a smaller share of it there, at
// the sanitizers' pace; the normal suite takes it all.
#pragma once

#if defined(__has_feature)
#define PX_SANITIZER_FEATURE(name) __has_feature(name)
#else
#define PX_SANITIZER_FEATURE(name) 0
#endif

#if defined(__SANITIZE_ADDRESS__) || PX_SANITIZER_FEATURE(address_sanitizer)
inline constexpr bool kUnderAddressSanitizer = true;
#else
inline constexpr bool kUnderAddressSanitizer = false;
#endif

#if defined(__SANITIZE_THREAD__) || PX_SANITIZER_FEATURE(thread_sanitizer)
inline constexpr bool kUnderThreadSanitizer = true;
#else
inline constexpr bool kUnderThreadSanitizer = false;
#endif

#undef PX_SANITIZER_FEATURE

inline constexpr bool kSanitized = kUnderAddressSanitizer || kUnderThreadSanitizer;

// Under ThreadSanitizer a test runs only its work on threads: a run on one thread, and a reference
// way to the same result whose thread paths the test's own run starts as well, add no data race
// to find. The normal and sanitizer suites compare the results.
inline constexpr bool kThreadRunsOnly = kUnderThreadSanitizer;

// The size a test runs at: normal, or under ThreadSanitizer a smaller one that still starts the
// same thread paths (above the thresholds at which the code goes to threads).
constexpr int TsanSize(int normal, int underTsan) { return kUnderThreadSanitizer ? underTsan : normal; }

#pragma once
// Which sanitizer the test program is built with, for tests that pick their sizes or bounds by it.
// gcc defines __SANITIZE_*__, clang answers __has_feature.
#if defined(__SANITIZE_THREAD__)
#define PX_TEST_TSAN 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define PX_TEST_TSAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define PX_TEST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PX_TEST_ASAN 1
#endif
#endif

#ifdef PX_TEST_TSAN
inline constexpr bool kThreadSanitizer = true;
#else
inline constexpr bool kThreadSanitizer = false;
#endif
#ifdef PX_TEST_ASAN
inline constexpr bool kAddressSanitizer = true;
#else
inline constexpr bool kAddressSanitizer = false;
#endif
inline constexpr bool kSanitized = kThreadSanitizer || kAddressSanitizer;

// Under ThreadSanitizer a test runs only its work on threads: a run on one thread, and a reference
// way to the same result whose thread paths the test's own run starts as well, add no data race
// to find. The normal and sanitizer suites compare the results.
inline constexpr bool kThreadRunsOnly = kThreadSanitizer;

// The size a test runs at: normal, or under ThreadSanitizer a smaller one that still starts the
// same thread paths (above the thresholds at which the code goes to threads).
constexpr int TsanSize(int normal, int underTsan) { return kThreadSanitizer ? underTsan : normal; }

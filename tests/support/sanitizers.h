// Which sanitizer a test program is built with, for the bounds of tests
// that run programs: a sanitized program is slower and reserves address
// space of its own.
#pragma once

#if defined(__has_feature)
#define QTP_TEST_HAS_FEATURE(name) __has_feature(name)
#else
#define QTP_TEST_HAS_FEATURE(name) 0
#endif

namespace qtp::test {

#if defined(__SANITIZE_ADDRESS__) || QTP_TEST_HAS_FEATURE(address_sanitizer)
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif

#if defined(__SANITIZE_THREAD__) || QTP_TEST_HAS_FEATURE(thread_sanitizer)
constexpr bool kThreadSanitizer = true;
#else
constexpr bool kThreadSanitizer = false;
#endif

} // namespace qtp::test

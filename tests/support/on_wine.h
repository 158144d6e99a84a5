// Whether a portable test runs in the Windows build, against Wine's own
// DLLs, rather than against the platform stand-in. A test answers a case
// differently on Wine only where Wine departs from the platform's
// documentation (and says where), or where the case checks something the
// stand-in alone provides.
#pragma once

namespace qtp::test {

#ifdef _WIN32
constexpr bool kOnWine = true;
#else
constexpr bool kOnWine = false;
#endif

} // namespace qtp::test

#pragma once
// Whether this build runs under the address sanitizer, whose quarantine keeps freed memory
// resident: a process's peak resident size then says nothing of what the code itself holds.

namespace zavovoz::testing {

#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool addressSanitized = true;
#elif defined(__has_feature)
inline constexpr bool addressSanitized = __has_feature(address_sanitizer);
#else
inline constexpr bool addressSanitized = false;
#endif

} // namespace zavovoz::testing

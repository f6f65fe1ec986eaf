// Skipping runs of ASCII bytes quickly: most of a subtitle is ASCII, and an
// ASCII byte is always one whole character (no byte of a longer UTF-8
// sequence is below 0x80), so such runs need no UTF-8 decoding.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace tradutor {

inline bool is_ascii(char c) { return static_cast<unsigned char>(c) < 0x80; }

// The first byte at or after `it` that is not ASCII, looking at no more than
// `max` bytes and not past `end`; eight bytes at a time while they are all ASCII.
inline const char* skip_ascii(const char* it, const char* end, std::size_t max = SIZE_MAX) {
  constexpr std::uint64_t kHighBits = 0x8080808080808080u;
  const std::size_t available = static_cast<std::size_t>(end - it);
  const char* const stop = it + (max < available ? max : available);
  while (stop - it >= 8) {
    std::uint64_t word;
    std::memcpy(&word, it, sizeof word);
    if ((word & kHighBits) != 0) break;
    it += 8;
  }
  while (it != stop && is_ascii(*it)) ++it;
  return it;
}

}  // namespace tradutor

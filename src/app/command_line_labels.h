// Matching what a user types against the program's labels: the exact label
// always works, and so do its forms without regard to case, blanks, "-" and
// "_", with "a" for the Greek alpha ("band-pass", "lowpass", "Blackman
// (a=0.16)"), its part before a parenthesis ("blackman", "hann"), the word
// inside one ("hanning", "bartlett") and either side of a " / ".
#pragma once

#include <cstddef>
#include <string_view>

namespace tapsmith {

inline constexpr int kNoLabel = -1;
inline constexpr int kAmbiguousLabel = -2;

// The index of the label `text` names among `count` labels (each also known
// by the alias of the same index, when `aliases` is given); kNoLabel, or
// kAmbiguousLabel when a loose form fits several.
int MatchLabel(std::string_view text, const char* const* labels, std::size_t count,
               const char* const* aliases = nullptr);

}  // namespace tapsmith

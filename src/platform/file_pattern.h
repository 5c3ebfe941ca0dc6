// File-name patterns of the file dialogs' type selector ("*.txt;*.csv",
// "*.*"), matched as the user expects from such dialogs rather than as a
// shell does.
#pragma once

#include <string_view>

namespace tapsmith {

// Whether `name` (UTF-8) matches one of the patterns, separated by ';' with
// blanks around each ignored. In a pattern '*' stands for any run of
// characters (none too) and '?' for one character; "*.*" matches every name,
// with or without a dot, as "*" does. Letters compare without regard to case
// (A-Z, and the Latin-1, Greek and Cyrillic capitals with one small form);
// an empty pattern list matches nothing.
bool MatchFilePattern(std::string_view patterns, std::string_view name);

}  // namespace tapsmith

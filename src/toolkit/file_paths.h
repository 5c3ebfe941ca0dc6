// Path and file-name helpers of the file dialog: "/"-separated UTF-8 paths,
// "~" for the home folder, lexical clean-up of typed paths, the extension of
// a file type and the order names are listed in. (The file-type patterns
// themselves are matched by platform/file_pattern.h.)
#pragma once

#include <string_view>

#include "runtime/text_string.h"

namespace tapsmith {

// $HOME, else the password database's home, else "/".
TextString HomeFolder();

// A typed path made absolute: "~" and "~/..." start at the home folder, a
// relative path at `base`; "." elements and repeated "/" go, ".." removes the
// element before it (as a shell's cd does; never above "/"). A trailing "/"
// is dropped except for "/" itself.
TextString ResolvePath(std::string_view typed, std::string_view base);

// "/a/b" from "/a/b/c"; "/" from "/a" and from "/".
std::string_view ParentOf(std::string_view path);
// "c" from "/a/b/c"; "" from "/".
std::string_view NameOf(std::string_view path);
TextString JoinPath(std::string_view folder, std::string_view name);

// A dot after the first character of the name ("a.txt", not ".profile" or "a").
bool HasExtension(std::string_view name);
// Whether a name holds a wildcard of the file-type patterns ('*' or '?').
bool HasWildcards(std::string_view name);

// The extension of the first pattern when it is "*.ext" without wildcards in
// "ext"; empty otherwise ("*.*", "*", "data?.txt").
std::string_view PatternExtension(std::string_view patterns);

// The listing order: letters without regard to case, runs of digits by their
// value ("take2" before "take10"), then the bytes themselves.
bool NaturalLess(std::string_view a, std::string_view b);

}  // namespace tapsmith

#include "platform/file_pattern.h"

#include <gtest/gtest.h>

#include <string>

namespace tapsmith {
namespace {

TEST(FilePattern, MatchesAsAFileDialogDoes) {
  struct Case {
    const char* patterns;
    const char* name;
    bool matches;
  } const cases[] = {
      // "*.*" is every file, dot or not (a shell would skip "Makefile").
      {"*.*", "Makefile", true},
      {"*.*", "taps.txt", true},
      {"*.*", ".hidden", true},
      {"*", "anything at all", true},
      // Case does not matter, in the pattern or the name.
      {"*.txt", "TAPS.TXT", true},
      {"*.TXT", "taps.txt", true},
      {"*.flt", "Filter.Flt", true},
      {"*.txt", "\xC3\x89T\xC3\x89.TXT", true},  // ÉTÉ.TXT
      {"\xC3\xA9*", "\xC3\x89t\xC3\xA9.txt", true},  // é* against Été.txt
      {"*.txt", "taps.txt.bak", false},
      {"*.txt", "taps.tx", false},
      {"*.txt", "txt", false},
      // Several patterns, blanks around them ignored.
      {"*.txt; *.csv", "data.CSV", true},
      {"*.txt;*.csv", "data.dat", false},
      {" ; *.dat ;", "x.dat", true},
      // '?' is one character (one code point, not one byte).
      {"tap?.txt", "taps.txt", true},
      {"tap?.txt", "tap.txt", false},
      {"?.txt", "\xCE\xB1.txt", true},  // α.txt
      {"a*b*c", "aXXbYYc", true},
      {"a*b*c", "aXXbYY", false},
      {"**", "", true},
      {"", "x", false},
      {"*.txt", "", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MatchFilePattern(c.patterns, c.name), c.matches) << c.patterns << " / " << c.name;
  }
}

// Many stars against a long name that nearly matches: the matcher stays
// linear in practice instead of trying every split.
TEST(FilePattern, ManyStarsDoNotExplode) {
  std::string name(4000, 'a');
  EXPECT_FALSE(MatchFilePattern("*a*a*a*a*a*a*a*a*a*a*b", name));
  name += 'b';
  EXPECT_TRUE(MatchFilePattern("*a*a*a*a*a*a*a*a*a*a*b", name));
}

}  // namespace
}  // namespace tapsmith

// The tokens of C and C++ source as far as coefficient tables need them:
// comments are dropped whole (whatever digits they hold), strings and
// character constants are single tokens, numbers are whole preprocessing
// numbers, and the preprocessor's lines are set apart: "#define" lines are
// kept for their names, and the branches "#if 0" rules out are dropped.
// Linear in the text's length, safe on any bytes.
#pragma once

#include <cstdint>
#include <string_view>

#include "runtime/memory_zone.h"

namespace tapsmith {

enum class CTokenKind : std::uint8_t { kIdentifier, kNumber, kString, kCharacter, kPunctuator, kOther };

struct CToken {
  CTokenKind kind = CTokenKind::kOther;
  bool spaceBefore = false;  // white space or a comment right before it
  std::uint32_t line = 1;    // 1-based
  std::uint32_t begin = 0;   // byte offset in the text
  std::uint32_t length = 0;
};

// One "#define NAME body" line: its tokens, the name first.
struct CDefine {
  std::uint32_t line = 1;
  std::uint32_t first = 0;  // index of the name in CTokens::defineTokens
  std::uint32_t end = 0;    // one past the body's last token
};

struct CTokens {
  std::string_view text;
  ZoneVector<CToken> tokens;  // the code, without preprocessor lines
  ZoneVector<CToken> defineTokens;
  ZoneVector<CDefine> defines;
  ZoneVector<std::uint32_t> includeLines;  // lines of "#include" in code that is read
  bool blockComment = false;               // a "/* */" comment was seen
  std::uint32_t unclosedComment = 0;       // line of a "/*" never closed, else 0

  std::string_view Text(const CToken& token) const { return text.substr(token.begin, token.length); }
};

// The text must be shorter than 4 GiB.
void TokenizeC(std::string_view text, CTokens& out);

// True when `token` is the punctuator `spelling` ("{", "<<", "::").
inline bool IsPunctuator(const CTokens& tokens, const CToken& token, std::string_view spelling) {
  return token.kind == CTokenKind::kPunctuator && tokens.Text(token) == spelling;
}

}  // namespace tapsmith

/*
 * Finds the index in a label table that a user's text names. An exact match on a label or its
 * alias wins at once. Otherwise the text is loosened and compared with each label's loose forms:
 * the whole label, the part before a parenthesis, a lettered word inside one without "=", and
 * either side of " / ". A loose fit on more than one index is reported as ambiguous.
 */
#include "app/command_line_labels.h"

#include "runtime/text_string.h"

namespace tapsmith {
namespace {

// Lower-case ASCII, without blanks, "-" and "_"; the Greek alpha (U+03B1) as "a".
TextString Loose(std::string_view text) {
  TextString out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char byte = text[i];
    if (byte == ' ' || byte == '\t' || byte == '-' || byte == '_') continue;
    // Only the complete two-byte sequence becomes "a"; a lone lead byte is copied as it is.
    if (byte == '\xCE' && i + 1 < text.size() && text[i + 1] == '\xB1') {
      out.AppendChar('a');
      ++i;
      continue;
    }
    out.AppendChar(byte >= 'A' && byte <= 'Z' ? static_cast<char>(byte - 'A' + 'a') : byte);
  }
  return out;
}

bool HasLetter(std::string_view text) {
  for (const char byte : text) {
    if ((byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z')) return true;
  }
  return false;
}

// Whether `loose` (already loosened) names `label` in one of its forms.
bool NamesLabel(const TextString& loose, std::string_view label) {
  if (loose.View() == Loose(label).View()) return true;
  const std::size_t open = label.find('(');
  const std::size_t close = label.rfind(')');
  if (open != std::string_view::npos && close != std::string_view::npos && open < close) {
    if (loose.View() == Loose(label.substr(0, open)).View()) return true;
    const std::string_view inside = label.substr(open + 1, close - open - 1);
    // A parenthesised part with "=", such as "a=0.16", is a parameter, and one without any letter
    // would match bare digits; neither counts as a name.
    if (inside.find('=') == std::string_view::npos && HasLetter(inside) && loose.View() == Loose(inside).View()) {
      return true;
    }
  }
  const std::size_t slash = label.find(" / ");
  if (slash != std::string_view::npos) {
    if (loose.View() == Loose(label.substr(0, slash)).View()) return true;
    if (loose.View() == Loose(label.substr(slash + 3)).View()) return true;
  }
  return false;
}

}  // namespace

int MatchLabel(std::string_view text, const char* const* labels, std::size_t count, const char* const* aliases) {
  for (std::size_t i = 0; i < count; ++i) {
    if (text == labels[i] || (aliases && text == aliases[i])) return static_cast<int>(i);
  }
  const TextString loose = Loose(text);
  // An empty loose form could equal an empty label part, such as the text before a leading
  // parenthesis, so it is refused here.
  if (loose.Empty()) return kNoLabel;
  int found = kNoLabel;
  for (std::size_t i = 0; i < count; ++i) {
    if (!NamesLabel(loose, labels[i]) && !(aliases && NamesLabel(loose, aliases[i]))) continue;
    // The scan goes on after the first hit so a second hit is caught. With labels "Blackman" and
    // "Blackman (a=0.16)", typing "blackman" fits both and returns kAmbiguousLabel, while
    // "Blackman" is settled by the exact pass above.
    if (found != kNoLabel) return kAmbiguousLabel;
    found = static_cast<int>(i);
  }
  return found;
}

}  // namespace tapsmith

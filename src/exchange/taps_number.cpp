#include "exchange/taps_number.h"

#include <cmath>

namespace tapsmith {
namespace {

bool IsDigit(char byte) { return byte >= '0' && byte <= '9'; }

struct Mantissa {
  double value;
  std::size_t end;  // position after the mantissa's last byte
};

// Sign, integer digits, then "." or "," and fraction digits.
Mantissa ConvertMantissa(std::string_view text, std::size_t position) {
  bool negative = false;
  if (position < text.size() && (text[position] == '+' || text[position] == '-')) {
    negative = text[position] == '-';
    ++position;
  }
  double value = 0.0;
  while (position < text.size() && IsDigit(text[position])) {
    value = value * 10.0 + (text[position] - '0');
    ++position;
  }
  if (position < text.size() && (text[position] == '.' || text[position] == ',')) {
    ++position;
    double weight = 0.1;
    while (position < text.size() && IsDigit(text[position])) {
      value += (text[position] - '0') * weight;
      weight *= 0.1;
      ++position;
    }
  }
  return {negative ? -value : value, position};
}

// An exponent letter continues the number only when a digit or a sign follows it.
bool ExponentFollows(std::string_view text, std::size_t position) {
  if (position + 1 >= text.size()) return false;
  const char letter = text[position];
  const char next = text[position + 1];
  return (letter == 'e' || letter == 'E') && (IsDigit(next) || next == '+' || next == '-');
}

double ScaleByPowerOfTen(double mantissa, double exponent) {
  if (mantissa == 0.0) return mantissa;
  const double power = std::pow(10.0, exponent);
  // An infinite mantissa times an underflowed power would be NaN; the number
  // it stands for is closer to nothing than to anything else.
  if (power == 0.0) return std::copysign(0.0, mantissa);
  return mantissa * power;
}

}  // namespace

TapsNumber ConvertTapsNumber(std::string_view text) {
  std::size_t position = 0;
  while (position < text.size() && (text[position] == ' ' || text[position] == '\t')) ++position;
  const std::size_t firstStart = position;

  // Forward pass: find where the chain of mantissas joined by exponent letters
  // ends, without recursion, so that "1e1e1e..." of any length is safe.
  Mantissa last = ConvertMantissa(text, position);
  std::size_t lastStart = position;
  while (ExponentFollows(text, last.end)) {
    lastStart = last.end + 1;
    last = ConvertMantissa(text, lastStart);
  }
  if (last.end == firstStart) return {};

  // Backward pass: the exponent letters are the only 'e'/'E' bytes inside the
  // number, so each earlier mantissa starts after the letter before it. Each
  // byte is visited a bounded number of times in all.
  double result = last.value;
  std::size_t segmentStart = lastStart;
  while (segmentStart > firstStart) {
    const std::size_t letter = segmentStart - 1;
    std::size_t previousStart = letter;
    while (previousStart > firstStart && text[previousStart - 1] != 'e' && text[previousStart - 1] != 'E') {
      --previousStart;
    }
    result = ScaleByPowerOfTen(ConvertMantissa(text, previousStart).value, result);
    segmentStart = previousStart;
  }
  return {result, last.end};
}

}  // namespace tapsmith

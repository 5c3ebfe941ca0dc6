// The command line's help: the whole of it for "tapsmith --help", and each
// command's own part for "tapsmith design --help" and "tapsmith parse-taps
// --help".
#include <cstdio>

#include "app/command_line.h"

namespace tapsmith {
namespace {

// Settings text shared by the full help and the design help, so a change here shows in both. The
// ranges it quotes (2 to 10001 taps, decimation 2 to 256) are plain text, and nothing in this file
// checks them.
constexpr const char* kDesignSettings =
    "SETTINGS start from the default filter, or from --import FILE.flt (- or a pipe is read as a stream);\n"
    "each option replaces one field:\n"
    "  --shape LABEL          filter shape, e.g. \"Low-pass\", \"Band-pass\", \"CIC-like for decimation\"\n"
    "  --window LABEL         window function, e.g. \"Hamming\", \"Blackman (\xCE\xB1=0.16)\"\n"
    "  --taps N               FIR size (2 to 10001; odd for the shapes that need it)\n"
    "  --decimation R         CIC-like decimation (2 to 256)\n"
    "  --fs HZ  --lower HZ  --upper HZ  --ramp DB_PER_OCTAVE\n"
    "  --gain LINEAR | --gain-db DB\n"
    "  --data-format LABEL    \"Floating point\" or \"1-bit integer\" ... \"32-bit integer\"\n"
    "  --load-taps FILE|-     then take these taps (PARSE OPTIONS after it; --data-format after it\n"
    "                         names the format the values are written in, else the suggested one\n"
    "                         replaces the design's, which is reported)\n"
    "Labels match in any case and spacing and by their plain forms: lowpass, band-pass, blackman,\n"
    "\"Blackman (a=0.16)\", hann, hanning, \"floating point\".\n"
    "The fields bound each value and the designs clamp it; every change is reported on standard error.\n";

// Outputs text, also shared by the full and the design help. The numbers listed under --save-taps
// are the export format indices a user passes, so the order written here is what the user relies
// on.
constexpr const char* kDesignOutputs =
    "OUTPUTS run in the order given; without any, the taps are printed:\n"
    "  --print-spec           the ten fields, key=value\n"
    "  --print-taps           index, theoretical and actual value of each tap\n"
    "  --exponential          print tap values in exponential form from here on\n"
    "  --save-taps FILE INDEX save the taps in export format INDEX (FILE - is standard output):\n"
    "                         0 raw 64-bit float, 1 raw 32-bit float, 2 ADSP-21xx PM, 3 PM half length,\n"
    "                         4 VisualDSP++, 5 VisualDSP++ half length, 6 VisualDSP++ Hilbert optimized,\n"
    "                         7 text floating point, 8 text signed integer\n"
    "  --export FILE.flt      write the filter configuration (- is standard output)\n"
    "  --response KIND        module, phase, aliasing or time; with --points P (1024), --from HZ (0),\n"
    "                         --to HZ (fs/2) and --linear\n";

// Parse options appear in all three helps: in the design help because --load-taps accepts them,
// and in the parse-taps help as its own options.
constexpr const char* kParseOptions =
    "PARSE OPTIONS:\n"
    "  --source-format auto|text|c\n"
    "                         auto (the default) reads C and C++ headers (comments, casts, constant\n"
    "                         expressions, hex and octal, arrays in structs), bare C value lists, CSV and\n"
    "                         space-separated tables, tool exports, MATLAB vectors and FPGA coefficient\n"
    "                         files; it takes the largest sequence of values and reports on standard\n"
    "                         error which one it took and every guess it made. text and c are the load\n"
    "                         dialog's \"Text\" and \"C/C++\" formats, unchanged.\n"
    "  --array NAME           auto: take the array, column or block of this name instead (as reported:\n"
    "                         \"h\", \"cfg.coeffs\", \"bank[1]\", \"Numerator\", \"column 2\")\n"
    "  --separator ';'|','|space|tab|line   --decimal-point .|,\n"
    "                         the text format's choices; giving one selects that format\n"
    "  --available all|half|half+1\n"
    "                         the values are all the taps, or the first half of a symmetric filter of\n"
    "                         even length, or that half and the centre tap of one of odd length\n"
    "  --data-format LABEL    the format the values are written in (default: the suggested one)\n";

// Every help function prints this exit status text last.
constexpr const char* kExitStatus =
    "Exit status: 0 done, 1 a file could not be read or written, or a taps file holds a value that is\n"
    "not a number (reported with its line), 2 a usage error.\n";

}  // namespace

// The one-line synopsis. The string holds no conversion specifiers, so fprintf writes it
// unchanged.
void PrintUsage(std::FILE* out) {
  std::fprintf(out,
               "usage: tapsmith design [SETTINGS] [OUTPUTS] | tapsmith parse-taps [PARSE OPTIONS] FILE|- | "
               "tapsmith --help | --version\n");
}

// Writes the synopsis block, then settings, outputs and parse options, a note on what parse-taps
// prints, and the exit status. fputs adds no newline, so each constant ends with its own and the
// blank lines between blocks are written separately.
void PrintHelp(std::FILE* out) {
  std::fputs(
      "Tapsmith, FIR filter designer.\n"
      "\n"
      "  tapsmith design [SETTINGS] [OUTPUTS]\n"
      "  tapsmith parse-taps [PARSE OPTIONS] [--exponential] FILE|-\n"
      "  tapsmith --help | --version\n"
      "  tapsmith design --help | tapsmith parse-taps --help\n"
      "\n",
      out);
  std::fputs(kDesignSettings, out);
  // Each constant ends with exactly one newline; this extra one leaves a blank line between
  // blocks.
  std::fputs("\n", out);
  std::fputs(kDesignOutputs, out);
  std::fputs("\n", out);
  std::fputs(kParseOptions, out);
  // This note ends with two newlines, giving the blank line before the exit status that the other
  // blocks get from a separate fputs.
  std::fputs(
      "parse-taps prints \"suggested: FORMAT\", then index, internal and source value of each tap;\n"
      "--exponential prints the values in exponential form.\n\n",
      out);
  std::fputs(kExitStatus, out);
}

// Same blocks as the full help, but without the parse-taps note and with only the design synopsis
// on top.
void PrintDesignHelp(std::FILE* out) {
  std::fputs("usage: tapsmith design [SETTINGS] [OUTPUTS]\n\n", out);
  std::fputs(kDesignSettings, out);
  std::fputs("\n", out);
  std::fputs(kDesignOutputs, out);
  std::fputs("\n", out);
  std::fputs(kParseOptions, out);
  std::fputs("\n", out);
  std::fputs(kExitStatus, out);
}

// Only the parse options and the exit status follow. --exponential is described in this header
// text because kParseOptions does not list it.
void PrintParseTapsHelp(std::FILE* out) {
  std::fputs(
      "usage: tapsmith parse-taps [PARSE OPTIONS] [--exponential] FILE|-\n"
      "\n"
      "Reads tap values as the taps load dialog does and prints \"suggested: FORMAT\", then one line per\n"
      "tap: its index, its internal value (full scale 1.0) and its source value; --exponential prints\n"
      "the values in exponential form. - reads standard input.\n"
      "\n",
      out);
  std::fputs(kParseOptions, out);
  std::fputs("\n", out);
  std::fputs(kExitStatus, out);
}

}  // namespace tapsmith

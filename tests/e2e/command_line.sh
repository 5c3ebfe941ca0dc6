#!/usr/bin/env bash
# End-to-end checks of the command line: designs saved byte for byte, the
# taps parser, import, and the exit status of errors. Needs no display.
# Usage: TAPSMITH=path/to/tapsmith bash tests/e2e/command_line.sh
set -uo pipefail
cd "$(dirname "$0")/../.."
TAPSMITH=${TAPSMITH:?set TAPSMITH to the program}
# Some checks run in a scratch folder: a relative path must still find the program.
[[ $TAPSMITH == */* && $TAPSMITH != /* ]] && TAPSMITH=$PWD/$TAPSMITH
FIXTURES=tests/fixtures/exchange
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
export LC_ALL=C
failures=0

fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# expect_status STATUS COMMAND...: runs the command, checks its exit status.
expect_status() {
  local want=$1
  shift
  "$@" >"$WORK/out" 2>"$WORK/err"
  local got=$?
  [[ $got == "$want" ]] || fail "$* exited $got, expected $want: $(head -c 300 "$WORK/err")"
}

# CIC-like, decimation 4, order 3: taps 1, 3, 6, 10, 12, 12, 10, 6, 3, 1 over 64,
# as 1.15 program-memory words.
expect_status 0 "$TAPSMITH" design --shape "CIC-like for decimation" --decimation 4 --taps 10 \
  --save-taps "$WORK/cic.dat" 2
cmp -s "$WORK/cic.dat" "$FIXTURES/cic_r4_order3_pm.dat" || fail "CIC export differs from the expected file"

# The same taps again, into a file that already holds more bytes.
head -c 5000 /dev/zero >"$WORK/longer.dat"
expect_status 0 "$TAPSMITH" design --shape "CIC-like for decimation" --decimation 4 --taps 10 \
  --save-taps "$WORK/longer.dat" 2
cmp -s "$WORK/longer.dat" "$FIXTURES/cic_r4_order3_pm.dat" || fail "a longer earlier file was not replaced"

# Parsing a C initialiser.
expect_status 0 "$TAPSMITH" parse-taps --source-format c "$FIXTURES/c_array.txt"
cmp -s "$WORK/out" "$FIXTURES/c_array_parsed.txt" || fail "parse-taps output: $(cat "$WORK/out")"
expect_status 0 "$TAPSMITH" parse-taps --source-format c - <"$FIXTURES/c_array.txt"
cmp -s "$WORK/out" "$FIXTURES/c_array_parsed.txt" || fail "parse-taps from standard input"

# Import, with the bounded FIR size reported.
expect_status 0 "$TAPSMITH" design --import "$FIXTURES/band_pass.flt" --print-spec
cmp -s "$WORK/out" "$FIXTURES/band_pass_spec.txt" || fail "--print-spec after --import: $(cat "$WORK/out")"
grep -q "FIR size 64 taps became 63 taps" "$WORK/err" || fail "the bounded FIR size was not reported"

# An exported configuration imports to the same specification.
expect_status 0 "$TAPSMITH" design --import "$FIXTURES/band_pass.flt" --export "$WORK/copy.flt"
expect_status 0 "$TAPSMITH" design --import "$WORK/copy.flt" --print-spec
cmp -s "$WORK/out" "$FIXTURES/band_pass_spec.txt" || fail "export and import again"

# Clamping is reported; 80 dB is an amplitude of 10000.
expect_status 0 "$TAPSMITH" design --upper 5000 --gain-db 80 --print-spec
grep -q "upper cut-off 5000 Hz became 4000 Hz" "$WORK/err" || fail "the clamped upper cut-off was not reported"
grep -qx "Filter amplitude=10000" "$WORK/out" || fail "80 dB did not give 10000"

# Usage errors exit 2 and write nothing.
expect_status 2 "$TAPSMITH" design --bogus
expect_status 2 "$TAPSMITH" design --taps
expect_status 2 "$TAPSMITH" design --taps many
expect_status 2 "$TAPSMITH" design --shape "Lowpas"
grep -q '"Band-pass"' "$WORK/err" || fail "an unknown shape did not list the choices"
expect_status 2 "$TAPSMITH" design --save-taps "$WORK/never.dat" 9
expect_status 2 "$TAPSMITH" design --save-taps "$WORK/never.dat" 2 --fs
[[ ! -e "$WORK/never.dat" ]] || fail "a usage error left an output behind"
expect_status 2 "$TAPSMITH" frobnicate
expect_status 2 "$TAPSMITH" parse-taps --separator pipe "$FIXTURES/c_array.txt"

# Unreadable inputs and unwritable outputs exit 1 with the path and the reason.
expect_status 1 "$TAPSMITH" parse-taps "$WORK/missing.txt"
grep -q "missing.txt.*No such file or directory" "$WORK/err" || fail "no reason for a missing input"
expect_status 1 "$TAPSMITH" design --import "$WORK/missing.flt"
expect_status 1 "$TAPSMITH" design --load-taps "$WORK/missing.txt"
mkdir "$WORK/folder"
expect_status 1 "$TAPSMITH" design --save-taps "$WORK/folder" 7
[[ -d "$WORK/folder" ]] || fail "a failed save replaced a folder"
ls "$WORK" | grep -q tmp && fail "a failed save left a temporary file"
touch "$WORK/plain"
expect_status 1 "$TAPSMITH" design --save-taps "$WORK/plain/taps.dat" 7
grep -q "Not a directory" "$WORK/err" || fail "no reason for an unwritable output"

# Loaded taps: 16-bit integers (the suggested format) scale by 1/32768 and
# select that format.
printf '16384;-32767;8192\n' >"$WORK/taps.txt"
expect_status 0 "$TAPSMITH" design --load-taps "$WORK/taps.txt" --print-taps --print-spec
grep -q "^1	-0.99996948	-32767$" "$WORK/out" || fail "loaded taps: $(cat "$WORK/out")"
grep -qx "Data format=16-bit integer" "$WORK/out" || fail "loaded taps did not select their format"
grep -qx "FIR size=3" "$WORK/out" || fail "loaded taps did not set the FIR size"
# -32768 suggests 17 bits; a format given after --load-taps overrides it.
printf '16384;-32768\n' >"$WORK/taps.txt"
expect_status 0 "$TAPSMITH" design --load-taps "$WORK/taps.txt" --data-format "16-bit integer" --print-taps
grep -q "^1	-1.00000000	-32768$" "$WORK/out" || fail "loaded taps in a given format: $(cat "$WORK/out")"

# Odd inputs: NaN text and labels with the Greek alpha, an empty taps file,
# a folder as the configuration to write.
expect_status 2 "$TAPSMITH" design --fs NaN
grep -q -- "--fs: expected a sampling rate in Hz, got \"NaN\"" "$WORK/err" || fail "NaN: $(cat "$WORK/err")"
expect_status 0 "$TAPSMITH" design --window "Blackman (α=0.16)" --shape Hilbert --print-spec
grep -qx "Window function=Blackman (α=0.16)" "$WORK/out" || fail "the alpha label: $(cat "$WORK/out")"
expect_status 2 "$TAPSMITH" design --window "Kaiser"
grep -q "Blackman (α=0.16)" "$WORK/err" || fail "the accepted window labels were not listed"
# Labels in any case and spacing and in their plain forms.
expect_status 0 "$TAPSMITH" design --window "Blackman (a=0.16)" --shape lowpass --print-spec
grep -qx "Window function=Blackman (α=0.16)" "$WORK/out" || fail "the ASCII alpha label: $(cat "$WORK/out")"
expect_status 0 "$TAPSMITH" design --shape band-pass --window hann --print-spec
grep -qx "Filter shape=Band-pass" "$WORK/out" || fail "band-pass: $(cat "$WORK/out")"
grep -qx "Window function=Hann (Hanning)" "$WORK/out" || fail "hann: $(cat "$WORK/out")"
: >"$WORK/empty.txt"
expect_status 0 "$TAPSMITH" design --load-taps "$WORK/empty.txt" --print-spec
grep -q "no tap values" "$WORK/err" || fail "an empty taps file was not reported"
grep -qx "Filter shape=Low-pass" "$WORK/out" || fail "an empty taps file changed the design"
expect_status 1 "$TAPSMITH" design --export "$WORK/folder"
grep -q "folder.*Is a directory" "$WORK/err" || fail "no reason for a folder as configuration file"

# The Auto format is the default: a generated header whose comments hold
# digits, with the array taken reported on standard error.
expect_status 0 "$TAPSMITH" parse-taps "$FIXTURES/auto/q15_casts.h"
head -1 "$WORK/out" | grep -qx "suggested: 16-bit integer" || fail "auto suggestion: $(head -1 "$WORK/out")"
grep -q "^1	-0.00390625	-128$" "$WORK/out" || fail "auto values: $(cat "$WORK/out")"
grep -q 'q15_casts.h:8: note: read the array "fir_q15": 9 values' "$WORK/err" || fail "auto report: $(cat "$WORK/err")"
expect_status 0 "$TAPSMITH" parse-taps --array halfband - <"$FIXTURES/auto/two_filters.h"
[[ $(grep -c . "$WORK/out") == 8 ]] || fail "--array halfband: $(cat "$WORK/out")"
expect_status 1 "$TAPSMITH" design --load-taps "$FIXTURES/auto/undefined_macro.h" --save-taps "$WORK/never.dat" 7
grep -q 'undefined_macro.h:5: error: "COEF_B" is not a number' "$WORK/err" || fail "no line for a macro: $(cat "$WORK/err")"
[[ ! -e "$WORK/never.dat" ]] || fail "a taps file that cannot be read still gave an output"

# "-" is standard output; a design without outputs prints its taps.
(cd "$WORK" && "$TAPSMITH" design --shape "CIC-like for decimation" --decimation 4 --taps 10 --save-taps - 2) \
  >"$WORK/stdout.dat" || fail "--save-taps - failed"
cmp -s "$WORK/stdout.dat" "$FIXTURES/cic_r4_order3_pm.dat" || fail "--save-taps - differs from the expected file"
[[ ! -e "$WORK/-" ]] || fail "--save-taps - created a file named -"
expect_status 0 "$TAPSMITH" design --import "$FIXTURES/band_pass.flt" --export -
head -1 "$WORK/out" | grep -qx "\[Main\]" || fail "--export -: $(head -3 "$WORK/out")"
expect_status 0 "$TAPSMITH" design --taps 5
[[ $(grep -c . "$WORK/out") == 5 ]] || fail "design without outputs: $(cat "$WORK/out")"

# A configuration through a pipe, as a shell's process substitution gives it.
expect_status 0 "$TAPSMITH" design --import <(cat "$FIXTURES/band_pass.flt") --print-spec
cmp -s "$WORK/out" "$FIXTURES/band_pass_spec.txt" || fail "--import of a pipe: $(cat "$WORK/err")"

# Each command's help.
expect_status 0 "$TAPSMITH" design --help
head -1 "$WORK/out" | grep -q "^usage: tapsmith design" || fail "design --help: $(head -1 "$WORK/out")"
expect_status 0 "$TAPSMITH" parse-taps --help
head -1 "$WORK/out" | grep -q "^usage: tapsmith parse-taps" || fail "parse-taps --help: $(head -1 "$WORK/out")"

if ((failures > 0)); then
  echo "$failures command line check(s) failed"
  exit 1
fi
echo "command line checks passed"

#!/usr/bin/env bash
# End-to-end test of the main window on a virtual X server with a window
# manager, driven by real X input (xdotool): type a new upper cut-off and see
# the module curve move, drag the cut-off marker, zoom in and out, save the
# taps through the file dialog and compare them with the command line's,
# export and import a configuration, close, start again and find the same
# design and placement; load taps from the clipboard (owned by another X
# client) and from a file through the load dialog, see the plots follow the
# live preview and Cancel put the design back. Every wait is for a condition
# (a window mapped, a picture changed, a file written), bounded by a time-out.
# Usage: TAPSMITH=path/to/tapsmith bash tests/e2e/main_window.sh
set -uo pipefail
cd "$(dirname "$0")/../.."
TAPSMITH=$(realpath "${TAPSMITH:?set TAPSMITH to the program}")
FIXTURES=$PWD/tests/fixtures/exchange
WORK=$(mktemp -d)
export LC_ALL=C
export XDG_CONFIG_HOME=$WORK/config
failures=0
pids=()

cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null; done
  rm -rf "$WORK"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}
die() {
  echo "FAIL: $*"
  exit 1
}

# wait_until SECONDS DESCRIPTION COMMAND...: runs the command every 50 ms
# until it succeeds; false after the time-out.
wait_until() {
  local seconds=$1 what=$2
  shift 2
  local deadline=$((SECONDS + seconds))
  until "$@" >/dev/null 2>&1; do
    if ((SECONDS >= deadline)); then
      echo "timed out after ${seconds}s waiting for $what"
      return 1
    fi
    sleep 0.05
  done
}

for tool in Xvfb openbox xdotool xwd convert xprop xwininfo xlogo xclip; do
  command -v "$tool" >/dev/null || die "$tool is missing (scripts/install-deps installs it)"
done

# Without a display the program says so.
DISPLAY= "$TAPSMITH" >"$WORK/out" 2>"$WORK/err"
[[ $? == 1 ]] || fail "without a display the program did not exit 1"
grep -q "tapsmith: cannot open the X display" "$WORK/err" || fail "no display message: $(cat "$WORK/err")"
DISPLAY=:9876 "$TAPSMITH" >"$WORK/out" 2>"$WORK/err"
grep -q 'cannot open the X display ":9876"' "$WORK/err" || fail "the display was not named: $(cat "$WORK/err")"

# The screenshot needs no display.
DISPLAY= "$TAPSMITH" --screenshot "$WORK/shot.png" --page aliasing --size 800x500 || fail "--screenshot failed"
[[ $(identify -format '%wx%h' "$WORK/shot.png" 2>/dev/null) == 800x500 ]] || fail "the screenshot is not 800x500"

# ---- A virtual X server and a window manager -------------------------------
# Xvfb picks a free display and writes its number into the pipe. The screen
# is wide enough for the load dialog to stand beside the main window.
mkfifo "$WORK/display"
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp -noreset 3>"$WORK/display" >"$WORK/xvfb.log" 2>&1 &
pids+=($!)
read -r -t 15 number <"$WORK/display" || die "Xvfb did not start: $(cat "$WORK/xvfb.log")"
export DISPLAY=:$number
openbox --sm-disable >"$WORK/openbox.log" 2>&1 &
pids+=($!)
manager_ready() { xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id"; }
wait_until 15 "the window manager" manager_ready || die "openbox did not start"
# The manager frames windows only once its start-up is over; a window mapped
# before may stay unmapped or unframed. A probe window shows when it is ready,
# tried again until one is framed.
framed() { xprop -id "$1" _NET_FRAME_EXTENTS 2>/dev/null | grep -q '='; }
visible_named() { xdotool search --onlyvisible --name "$1"; }
probe_framed() { local id; id=$(xdotool search --onlyvisible --class xlogo | head -1) && [[ -n $id ]] && framed "$id"; }
manager_frames=0
for attempt in 1 2 3 4 5 6 7 8; do
  xlogo -geometry 50x50+0+0 >"$WORK/xlogo.log" 2>&1 &
  probe=$!
  wait_until 2 "a framed probe window" probe_framed >/dev/null && manager_frames=1
  kill "$probe" 2>/dev/null
  wait "$probe" 2>/dev/null
  ((manager_frames)) && break
done
((manager_frames)) || die "the window manager frames no window"

# ---- Helpers on the main window --------------------------------------------
app=0
window=0
start_program() {
  "$TAPSMITH" "$@" >"$WORK/app.log" 2>&1 &
  app=$!
  pids+=("$app")
  wait_until 20 "the main window" visible_named '^Tapsmith$' || die "the main window did not appear: $(cat "$WORK/app.log")"
  window=$(visible_named '^Tapsmith$' | head -1)
  wait_until 10 "the main window framed" framed "$window" || die "the main window was not framed"
  xdotool windowactivate --sync "$window" >/dev/null 2>&1
  wait_until 10 "the first frame" window_drawn || die "the main window shows nothing"
}
window_drawn() { [[ "$(pixel 5 5)" != 000000 ]]; }
# The client area's top-left corner on the screen, and its size.
geometry() { xwininfo -id "$window" | awk '/Absolute upper-left X/{x=$4} /Absolute upper-left Y/{y=$4}
  /Width/{w=$2} /Height/{h=$2} END{print x, y, w, h}'; }
# A picture of the window, as a PNG.
snapshot() { xwd -id "$window" -silent | convert xwd:- "png:$1"; }
# A checksum of a part of the window: X Y WIDTH HEIGHT.
region_sum() { xwd -id "$window" -silent | convert xwd:- -crop "$3x$4+$1+$2" +repage -format '%#' info:; }
# The colour of one pixel, as #RRGGBB.
pixel() { xwd -id "$window" -silent | convert xwd:- -format "%[hex:p{$1,$2}]" info:; }
click() { xdotool mousemove --window "$window" "$1" "$2" click 1; }
# Clicks a field (selecting its text), types over it and presses Enter.
type_into() {
  click "$1" "$2"
  xdotool type --delay 20 "$3"
  xdotool key Return
}
# F10 opens the menu bar; Down opens "File" on its first item, and further
# Downs step over the separators: Load taps, Save taps as, Export filter,
# Import filter, Exit.
file_menu() {
  local steps
  case $1 in
    load) steps=0 ;;
    save) steps=1 ;;
    export) steps=2 ;;
    import) steps=3 ;;
    exit) steps=4 ;;
  esac
  xdotool windowactivate --sync "$window" >/dev/null 2>&1
  xdotool key F10 Down
  while ((steps-- > 0)); do xdotool key Down; done
  xdotool key Return
}
# The file dialog: waits for it, types the path over its name field and
# presses Enter; then waits for the dialog to go.
choose_file() {
  local title=$1 path=$2
  wait_until 10 "the dialog \"$title\"" visible_named "^$title\$" || { fail "no dialog \"$title\""; return 1; }
  xdotool key ctrl+l Home shift+End
  xdotool type --delay 5 "$path"
  xdotool key Return
  wait_until 10 "the dialog to close" dialog_gone "$title" || fail "the dialog \"$title\" stayed open"
}
dialog_gone() { ! visible_named "^$1\$" >/dev/null; }
# File > Export filter... into a file.
export_filter() {
  file_menu export
  choose_file "Select The Filter Configuration File Name" "$1"
  wait_until 10 "the exported configuration" file_written "$1" || fail "Export filter wrote no $1"
}
# The specification a configuration file holds, as the command line prints it.
spec_of() { "$TAPSMITH" design --import "$1" --print-spec 2>/dev/null; }
changed_from() { [[ "$(region_sum "$2" "$3" "$4" "$5")" != "$1" ]]; }
same_as() { [[ "$(region_sum "$2" "$3" "$4" "$5")" == "$1" ]]; }
window_size_is() { [[ "$(geometry | cut -d' ' -f3-4)" == "$1 $2" ]]; }
window_place_is() { [[ "$(geometry | cut -d' ' -f1-2)" == "$1 $2" ]]; }
marker_drawn() { [[ -n "$(marker_column "$@")" ]]; }
program_ended() { ! kill -0 "$app" 2>/dev/null; }
file_written() { [[ -s "$1" ]]; }

# The marker's column in row Y of the window, between X0 and X1 (the first
# pixel of the marker colour), or nothing.
marker_column() {
  xwd -id "$window" -silent | convert xwd:- -crop "$(($3 - $2))x1+$2+$1" +repage txt:- |
    awk -v left="$2" -F'[,: ]+' '/#C06000/{print left + $1; exit}'
}

# ---- First run --------------------------------------------------------------
start_program
xdotool windowsize "$window" 1000 700
wait_until 10 "the window resized" window_size_is 1000 700 || fail "the window did not resize to 1000 x 700"
read -r left top width height < <(geometry)

# The module view lies right of the 246-pixel column, below the page's controls.
plotX=300; plotY=110; plotW=$((width - 320)); plotH=$((height - 200)); markerRow=$((height / 2))
wait_until 10 "the marker drawn" marker_drawn $markerRow 250 "$width" || true
before=$(region_sum $plotX $plotY $plotW $plotH)
markerBefore=$(marker_column $markerRow 250 "$width")
[[ -n $markerBefore ]] || fail "no cut-off marker in the module view"

# A new upper cut-off typed into its field moves the curve and the marker.
type_into 167 187 1500
wait_until 10 "the module curve to move" changed_from "$before" $plotX $plotY $plotW $plotH ||
  fail "the module curve did not change after typing a new upper cut-off"
markerTyped=$(marker_column $markerRow 250 "$width")
[[ -n $markerTyped && -n $markerBefore && $markerTyped -lt $markerBefore ]] ||
  fail "the marker did not move left from $markerBefore (now $markerTyped)"

# Dragging the marker to the right redesigns.
if [[ -n $markerTyped ]]; then
  before=$(region_sum $plotX $plotY $plotW $plotH)
  xdotool mousemove --window "$window" "$markerTyped" "$markerRow" mousedown 1
  for step in 10 20 30 40 50 60; do xdotool mousemove --window "$window" $((markerTyped + step)) "$markerRow"; done
  xdotool mouseup 1
  wait_until 10 "the dragged curve" changed_from "$before" $plotX $plotY $plotW $plotH ||
    fail "dragging the marker did not change the curve"
  markerDragged=$(marker_column $markerRow 250 "$width")
  [[ -n $markerDragged && $markerDragged -gt $markerTyped ]] ||
    fail "the dragged marker is at $markerDragged, not right of $markerTyped"
fi

# Zoom in: a scroll bar appears under the views; zoom out: it goes again.
barX=300; barY=$((height - 14)); barW=$((width - 320))
bottom=$(region_sum $barX "$barY" "$barW" 10)
click $((width - 54)) 51
wait_until 10 "the scroll bar" changed_from "$bottom" $barX "$barY" "$barW" 10 || fail "zooming in showed no scroll bar"
click $((width - 34)) 51
wait_until 10 "the scroll bar to go" same_as "$bottom" $barX "$barY" "$barW" 10 || fail "zooming out did not restore the page"

# ---- Files through the dialogs ---------------------------------------------
# The design as it is now, and the taps saved in the first format (raw 64-bit
# floats), byte for byte what the command line saves for that design.
export_filter "$WORK/design.flt"
grep -q '^\[Main\]' "$WORK/design.flt" || fail "the exported configuration has no section [Main]"
file_menu save
choose_file "Select The Destination File Name" "$WORK/taps.dat"
wait_until 10 "the saved taps" file_written "$WORK/taps.dat" || fail "Save taps wrote no file"
"$TAPSMITH" design --import "$WORK/design.flt" --save-taps "$WORK/reference.dat" 0 2>/dev/null ||
  fail "the command line could not save the reference taps"
cmp -s "$WORK/taps.dat" "$WORK/reference.dat" || fail "the saved taps differ from the command line's"

# Importing a configuration applies it: exported again, it is the same. The
# program is given a copy: nothing it does may touch the source tree.
cp "$FIXTURES/band_pass.flt" "$WORK/band_pass.flt"
before=$(region_sum $plotX $plotY $plotW $plotH)
file_menu import
choose_file "Select The Filter Configuration File Name" "$WORK/band_pass.flt"
wait_until 10 "the imported design" changed_from "$before" $plotX $plotY $plotW $plotH ||
  fail "importing a configuration did not change the module curve"
export_filter "$WORK/imported.flt"
cmp -s <(spec_of "$WORK/imported.flt") "$FIXTURES/band_pass_spec.txt" ||
  fail "the imported configuration exported as $(spec_of "$WORK/imported.flt")"

# ---- Closing and starting again --------------------------------------------
xdotool windowmove "$window" 150 120
wait_until 10 "the window moved" window_place_is 150 120 || fail "the window did not move to 150, 120"
read -r left top width height < <(geometry)
file_menu exit
wait_until 20 "the program to end" program_ended || fail "Exit did not end the program"
settings=$XDG_CONFIG_HOME/Veltrano/Tapsmith.reg
[[ -s $settings ]] || fail "closing stored no settings"

start_program
read -r left2 top2 width2 height2 < <(geometry)
[[ "$left2 $top2 $width2 $height2" == "$left $top $width $height" ]] ||
  fail "placement $left2 $top2 $width2 $height2 after a restart, $left $top $width $height before"
export_filter "$WORK/restarted.flt"
cmp -s <(spec_of "$WORK/restarted.flt") "$FIXTURES/band_pass_spec.txt" || fail "the design changed over a restart"
file_menu exit
wait_until 20 "the program to end" program_ended || fail "Exit did not end the second run"

# A configuration named on the command line is imported at start-up.
start_program "$WORK/design.flt"
export_filter "$WORK/started.flt"
cmp -s <(spec_of "$WORK/started.flt") <(spec_of "$WORK/design.flt") ||
  fail "tapsmith FILE.flt did not open with that design"

# ---- Loading taps -----------------------------------------------------------
# Two sets of taps, both read by the load dialog's first choices (text, ";"
# between values, "." in them): one in a file, one on the clipboard, owned
# by another X client. Saved afterwards in the first format, the taps must be
# byte for byte what the command line saves after loading the same text in
# that format (the text format adds decimal digits up one by one, which may
# differ in the last bit from the command line's own guess).
printf '0.125;-0.25;0.5;1;0.5;-0.25;0.125\n' >"$WORK/loaded.txt"
printf '0.0625;0.25;0.375;0.25;0.0625' >"$WORK/clipboard.txt"
"$TAPSMITH" design --load-taps "$WORK/loaded.txt" --source-format text --save-taps "$WORK/loaded.dat" 0 2>/dev/null ||
  fail "the command line could not load the file's taps"
"$TAPSMITH" design --load-taps "$WORK/clipboard.txt" --source-format text --save-taps "$WORK/clipboard.dat" 0 2>/dev/null ||
  fail "the command line could not load the clipboard's taps"
xclip -selection clipboard -quiet -i "$WORK/clipboard.txt" >"$WORK/xclip.log" 2>&1 &
pids+=($!)
clipboard_holds() { [[ "$(xclip -selection clipboard -o 2>/dev/null)" == "$(cat "$1")" ]]; }
wait_until 10 "the clipboard owned" clipboard_holds "$WORK/clipboard.txt" || fail "xclip did not take the clipboard"

loadTitle="FIR Filter Taps Load"
dialog=0
# File > Load taps...: waits for the dialog and moves it right of the main
# window, where it covers none of the plots.
open_load_dialog() {
  file_menu load
  wait_until 10 "the dialog \"$loadTitle\"" visible_named "^$loadTitle\$" || { fail "no dialog \"$loadTitle\""; return 1; }
  dialog=$(visible_named "^$loadTitle\$" | head -1)
  wait_until 10 "the load dialog framed" framed "$dialog" || fail "the load dialog was not framed"
  xdotool windowmove "$dialog" 1300 100
  wait_until 10 "the load dialog moved" dialog_place_is 1300 100 || fail "the load dialog did not move"
}
dialog_place_is() { [[ "$(xwininfo -id "$dialog" | awk '/Absolute upper-left X/{x=$4} /Absolute upper-left Y/{y=$4} END{print x, y}')" == "$1 $2" ]]; }
# Clicks a control of the load dialog at its centre, in dialog coordinates.
dialog_click() { xdotool mousemove --window "$dialog" "$1" "$2" click 1; }
load_file_radio() { dialog_click 34 31; }
load_clipboard_radio() { dialog_click 34 53; }
load_browse() { dialog_click 457 31; }
load_ok() { dialog_click 376 387; }
load_cancel() { dialog_click 440 387; }
close_load_dialog() {
  "$@"
  wait_until 10 "the load dialog to close" dialog_gone "$loadTitle" || fail "the load dialog stayed open"
}
# Saves the taps as they are now (first format) and compares them with FILE.
taps_are() {
  rm -f "$WORK/now.dat"
  file_menu save
  choose_file "Select The Destination File Name" "$WORK/now.dat"
  wait_until 10 "the saved taps" file_written "$WORK/now.dat" || { fail "Save taps wrote no file"; return 1; }
  cmp -s "$WORK/now.dat" "$1"
}

# The clipboard's taps show at once in every plot; Cancel puts the design
# back: the same picture, the same taps.
designed=$(region_sum $plotX $plotY $plotW $plotH)
open_load_dialog
load_clipboard_radio
wait_until 10 "the clipboard's taps in the plots" changed_from "$designed" $plotX $plotY $plotW $plotH ||
  fail "reading the clipboard did not change the plots"
close_load_dialog load_cancel
wait_until 10 "the design back in the plots" same_as "$designed" $plotX $plotY $plotW $plotH ||
  fail "Cancel did not restore the plots"
taps_are "$WORK/reference.dat" || fail "after Cancel the taps are not the design's"

# The clipboard, chosen last time, is read again at opening; OK keeps it.
open_load_dialog
wait_until 10 "the clipboard's taps in the plots" changed_from "$designed" $plotX $plotY $plotW $plotH ||
  fail "opening the dialog did not read the clipboard again"
close_load_dialog load_ok
taps_are "$WORK/clipboard.dat" || fail "the taps loaded from the clipboard differ from the command line's"

# A file: choosing the file source before any file was named says the file
# cannot be opened; "..." then chooses one.
fromClipboard=$(region_sum $plotX $plotY $plotW $plotH)
open_load_dialog
load_file_radio
if wait_until 10 "the message \"Error loading file\"" visible_named '^Error loading file$'; then
  xdotool windowactivate --sync "$(visible_named '^Error loading file$' | head -1)" >/dev/null 2>&1
  xdotool key Return
  wait_until 10 "the message to close" dialog_gone "Error loading file" || fail "the message box stayed open"
else
  fail "the file source with no file named gave no message"
fi
load_browse
choose_file "Select the File with Taps Values" "$WORK/loaded.txt"
wait_until 10 "the file's taps in the plots" changed_from "$fromClipboard" $plotX $plotY $plotW $plotH ||
  fail "reading the file did not change the plots"
close_load_dialog load_ok
taps_are "$WORK/loaded.dat" || fail "the taps loaded from the file differ from the command line's"

file_menu exit
wait_until 20 "the program to end" program_ended || fail "Exit did not end the third run"

if ((failures > 0)); then
  echo "$failures main window check(s) failed"
  exit 1
fi
echo "main window checks passed"

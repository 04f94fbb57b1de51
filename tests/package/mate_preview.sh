#!/usr/bin/env bash
# MATE's screensaver preferences with the unpacked package installed: run by
# check_package.sh as root, in a mount namespace of its own (unshare -m), so
# that the package's tree can lie over /usr for this run alone and the
# system stays as it is. The dialog runs as nobody on a private X server,
# with Vimba as the chosen screensaver (its settings in a key file): it
# previews a theme only when its list has that entry, so a vimba process
# drawing in the preview area, as the package's paths run it
# (/usr/libexec/xscreensaver/vimba --root, the link to /usr/games/vimba),
# shows both.
# Usage: mate_preview.sh ROOT WORK SHOT
#   ROOT  the unpacked package (its usr/ is laid over /usr)
#   WORK  an empty folder that nobody can reach, for the dialog's home
#   SHOT  where the screen goes as a PNG, for a person to look at
# Exit status 0 when the preview draws the demo; else 1 with the reason on
# standard error.
set -uo pipefail
root=$1 work=$2 shot=$3

fail() {
  echo "mate_preview: $*" >&2
  exit 1
}

mount -t overlay overlay -o "lowerdir=$root/usr:/usr" /usr || fail "cannot lay the package over /usr"

xvfb=""
prefs=""
cleanup() {
  [[ -n $prefs ]] && kill "$prefs" 2>/dev/null
  for pid in $(hacks); do kill "$pid" 2>/dev/null; done
  [[ -n $xvfb ]] && kill "$xvfb" 2>/dev/null
  wait 2>/dev/null
}
trap cleanup EXIT

# A private X server, on the first free display.
exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb=$!
exec 3>&-
for _ in $(seq 300); do [[ -s $work/display ]] && break; sleep 0.1; done
[[ -s $work/display ]] || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
display=:$(cat "$work/display")

# The hacks that draw on this display: their process ids.
hacks() {
  local pid
  for pid in $(pgrep -f '^/usr/libexec/xscreensaver/vimba --root$'); do
    tr '\0' '\n' 2>/dev/null <"/proc/$pid/environ" | grep -qx "DISPLAY=$display" && echo "$pid"
  done
}

# The dialog's settings: Vimba, one theme, by its desktop entry's id.
home=$work/home
mkdir -p "$home/.config/glib-2.0/settings"
printf '%s\n' "[org/mate/screensaver]" "mode='single'" "themes=['screensavers-vimba']" \
  >"$home/.config/glib-2.0/settings/keyfile"
chown -R nobody: "$home"
runuser -u nobody -- env -i HOME="$home" XDG_CONFIG_HOME="$home/.config" GSETTINGS_BACKEND=keyfile \
  DISPLAY="$display" XDG_CURRENT_DESKTOP=MATE PATH=/usr/bin:/bin:/usr/games \
  mate-screensaver-preferences >"$work/prefs.log" 2>&1 &
prefs=$!

# The preview's window: the hack's XSCREENSAVER_WINDOW, empty until a
# preview runs. The dialog may start its preview again (a new process and a
# new window), so it is asked for at every look.
preview_window() {
  local hack
  hack=$(hacks | head -n 1)
  [[ -n $hack ]] || return 1
  tr '\0' '\n' 2>/dev/null <"/proc/$hack/environ" | sed -n 's/^XSCREENSAVER_WINDOW=//p'
}

# An XWD dump (xwd's output, 24-bit colour) on standard input, read by the
# Python lines after this one: its width, height and pixels as RGB rows.
read_xwd='
import struct, sys
data = sys.stdin.buffer.read()
head = struct.unpack(">25I", data[:100])
size, width, height, order, bpp, stride, colours = head[0], head[4], head[5], head[7], head[11], head[12], head[19]
step = bpp // 8
pixels = data[size + 12 * colours:]
def rgb(y):
    row = pixels[y * stride : y * stride + width * step]
    if order == 0:
        return b"".join(row[x : x + 3][::-1] for x in range(0, len(row), step))
    return b"".join(row[x + step - 3 : x + step] for x in range(0, len(row), step))
rows = [rgb(y) for y in range(height)]
'

# The preview window's size, its lit pixels inside the largest 4:3 area
# centred in it (where vimba puts the picture) and outside it (the black
# border vimba paints), and a checksum of its picture.
lit() {
  xwd -silent -display "$display" -id "$window" | python3 -c "$read_xwd"'
import hashlib
steps = min(width // 4, height // 3)
w, h = 4 * steps, 3 * steps
left, top = (width - w) // 2, (height - h) // 2
inside = outside = 0
for y, row in enumerate(rows):
    for x in range(width):
        if row[3 * x : 3 * x + 3] != b"\0\0\0":
            if left <= x < left + w and top <= y < top + h:
                inside += 1
            else:
                outside += 1
print(width, height, inside, outside, hashlib.sha1(b"".join(rows)).hexdigest()[:12])'
}
# look SECONDS MINIMUM [WINDOW]: the preview's window and its lit() line,
# once its picture has MINIMUM lit pixels, within SECONDS; with WINDOW, that
# window's only. A capture fails while the dialog has not yet mapped its
# preview area (a busy machine may take a while to): it is tried again, as
# is a preview not yet started.
look() {
  local line count end=$((SECONDS + $1))
  while ((SECONDS < end)); do
    window=$(preview_window) && [[ -n $window && $window == "${3:-$window}" ]] && line=$(lit 2>"$work/xwd.log") && {
      read -r _ _ count _ _ <<<"$line"
      ((count >= $2)) && { echo "$window $line"; return 0; }
    }
    kill -0 "$prefs" 2>/dev/null || fail "the preferences ended: $(cat "$work/prefs.log")"
    sleep 0.1
  done
  [[ -n $(hacks) ]] || fail "no vimba preview started within $1 s: $(cat "$work/prefs.log")"
  [[ -n $window ]] || fail "the vimba preview has no XSCREENSAVER_WINDOW"
  fail "no capture of window ${3:-$window} with $2 lit pixels within $1 s: $(cat "$work/xwd.log")"
}
# The demo's first frames have few points: the first look waits until the
# picture has some.
first=$(look 60 500) || exit 1
sleep 1
second=$(look 10 0 "${first%% *}") || exit 1
# The whole screen as a PNG.
xwd -silent -root -display "$display" | python3 -c "$read_xwd"'
import zlib
def chunk(kind, body):
    return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))
png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
png += chunk(b"IDAT", zlib.compress(b"".join(b"\0" + row for row in rows))) + chunk(b"IEND", b"")
open(sys.argv[1], "wb").write(png)' "$shot" || echo "mate_preview: no screenshot written" >&2

read -r window w h count1 border1 sum1 <<<"$first"
read -r _ _ _ count2 border2 sum2 <<<"$second"
echo "preview window $window: ${w}x${h}, $count1 then $count2 lit pixels, $border1 and $border2 around the picture"
((count1 >= 500 && count2 >= 500)) || fail "the preview shows too little: $count1, $count2 lit pixels"
((border1 == 0 && border2 == 0)) || fail "the preview has $border1, $border2 lit pixels outside the picture's place"
[[ $sum1 != "$sum2" ]] || fail "the preview does not move"
exit 0

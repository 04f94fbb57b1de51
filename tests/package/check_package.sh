#!/usr/bin/env bash
# Builds the Debian package as the README says and checks it as a user and
# Debian's tools see it:
#   - lintian reports no error and no warning;
#   - unpacked anywhere (dpkg-deb -x), the program runs from an empty folder
#     and its screenshot equals the build tree's, byte for byte; without its
#     driver file it stops with the BGI line and status 1, naming every
#     place it looked in;
#   - the XScreenSaver hack (a link to the program) runs and finds its
#     driver file, and its settings file is installed;
#   - MATE's screensaver preferences (run by root, with the package laid over
#     /usr in a mount namespace: tests/package/mate_preview.sh) list Vimba
#     from its desktop entry and preview it, drawn by the package's hack;
#   - the manual page renders without warnings and names every option;
#   - the desktop entries and the AppStream metadata validate, and the
#     metadata names no placeholder address; every icon is the size its
#     folder says;
#   - bash and zsh complete the options, the kinds of --display and file
#     names for --screenshot and --record.
# Usage: tests/package/check_package.sh [--no-build]
#   --no-build  check build-release/vimba_*.deb as it is
set -uo pipefail
cd "$(dirname "$0")/../.."
repo=$PWD
here=$repo/tests/package

build=true
case ${1-} in
  "") ;;
  --no-build) build=false ;;
  *) echo "usage: $0 [--no-build]" >&2; exit 2 ;;
esac

failures=0
pass() { printf 'ok    %s\n' "$1"; }
fail() {
  printf 'FAIL  %s\n' "$1"
  [[ -n ${2-} ]] && printf '%s\n' "$2" | sed 's/^/      /'
  failures=$((failures + 1))
}
# expect NAME ACTUAL EXPECTED
expect() {
  if [[ $2 == "$3" ]]; then pass "$1"; else fail "$1" "got:      $2"$'\n'"expected: $3"; fi
}

for tool in lintian dpkg-deb desktop-file-validate appstreamcli man bash zsh file \
  mate-screensaver-preferences Xvfb xwd python3 unshare runuser; do
  command -v "$tool" >/dev/null || { echo "check_package: $tool is missing (bash scripts/install-deps.sh --tests)" >&2; exit 2; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

if $build; then
  if ! { cmake --preset release && cmake --build --preset release --target package; } >"$work/build.log" 2>&1; then
    cat "$work/build.log"
    echo "check_package: the package did not build" >&2
    exit 1
  fi
fi
version=$(sed -n 's/^project(vimba VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
deb=$repo/build-release/vimba_${version}_$(dpkg --print-architecture).deb
[[ -f $deb ]] || { echo "check_package: $deb is missing" >&2; exit 1; }
echo "package: $deb ($(stat -c %s "$deb") bytes)"

# --- lintian -------------------------------------------------------------------
lintian_out=$(lintian --fail-on error,warning "$deb" 2>&1)
status=$?
# lintian says on standard error that it runs as root; that is not a finding.
findings=$(grep -v 'running with root privileges' <<<"$lintian_out")
if [[ $status -eq 0 && -z $findings ]]; then pass "lintian: no errors, no warnings"; else fail "lintian" "$findings"; fi

# --- the unpacked tree ---------------------------------------------------------
root=$work/root
dpkg-deb -x "$deb" "$root"
program=$root/usr/games/vimba
data=$root/usr/share/games/vimba
for f in usr/games/vimba usr/share/games/vimba/SVGA256.BGI usr/share/man/man6/vimba.6.gz \
  usr/share/applications/vimba.desktop usr/share/bash-completion/completions/vimba \
  usr/share/zsh/vendor-completions/_vimba usr/share/doc/vimba/copyright \
  usr/share/doc/vimba/changelog.gz usr/share/doc/vimba/README.md \
  usr/share/xscreensaver/config/vimba.xml usr/share/applications/screensavers/vimba.desktop; do
  [[ -f $root/$f ]] || fail "the package holds /$f"
done
metainfo=$(find "$root/usr/share/metainfo" -name '*.metainfo.xml')
[[ -n $metainfo ]] || fail "the package holds AppStream metadata"

# The unpacked program, from an empty folder, draws what the build tree's draws.
mkdir "$work/empty" "$work/reference"
(cd "$work/empty" && "$program" --display none --seed 7 --frames 300 --screenshot x.png >"$work/out" 2>"$work/err")
status=$?
expect "the unpacked program ends with status 0 from an empty folder" "$status" 0
expect "the unpacked program writes only its seed on standard error" "$(cat "$work/err")" "vimba: seed 7"
for reference in build-release/vimba build/vimba; do
  [[ -x $reference ]] || continue
  (cd "$work/reference" && "$repo/$reference" --display none --seed 7 --frames 300 --screenshot x.png >/dev/null 2>&1)
  if cmp -s "$work/empty/x.png" "$work/reference/x.png"; then
    pass "its screenshot equals that of $reference"
  else
    fail "its screenshot equals that of $reference"
  fi
  rm -f "$work/reference/x.png"
done

# XScreenSaver's hack: a relative link to the program, which runs through it
# from any folder and finds its driver file.
hack=$root/usr/libexec/xscreensaver/vimba
expect "the screensaver hack links to the program" "$(readlink "$hack")" "../../games/vimba"
(cd "$work/empty" && "$hack" --display none --seed 7 --frames 300 --screenshot hack.png >/dev/null 2>&1)
if cmp -s "$work/empty/x.png" "$work/empty/hack.png"; then
  pass "the hack draws what the program draws"
else
  fail "the hack draws what the program draws"
fi
grep -q '<command arg="--root"/>' "$root/usr/share/xscreensaver/config/vimba.xml" &&
  pass "vimba.xml runs the hack with --root" || fail "vimba.xml runs the hack with --root"

# MATE's and Xfce's screensaver settings: the desktop entry runs the hack by
# its full path (the only form they run), and MATE's preferences list and
# preview it.
entry=$root/usr/share/applications/screensavers/vimba.desktop
expect "the screensaver entry runs the hack with --root" "$(grep '^Exec=' "$entry")" \
  "Exec=/usr/libexec/xscreensaver/vimba --root"
expect "the screensaver entry is a screensaver" "$(grep '^Categories=' "$entry")" "Categories=Screensaver;"
if [[ $(id -u) -ne 0 ]]; then
  printf 'skip  %s\n' "MATE's screensaver preferences (needs root, for a mount namespace)"
else
  mkdir -m 755 "$work/mate"
  chmod 755 "$work"
  shot=$repo/build-release/mate-screensaver-preferences.png
  if out=$(unshare -m bash "$here/mate_preview.sh" "$root" "$work/mate" "$shot" 2>&1); then
    pass "MATE's screensaver preferences list Vimba and preview it (screen: $shot)"
  else
    fail "MATE's screensaver preferences list Vimba and preview it" "$out"
  fi
fi

# Without the installed driver file: the BGI line and status 1, and every
# place looked in named.
mv "$data/SVGA256.BGI" "$work/SVGA256.BGI"
(cd "$work/empty" && "$program" --display none --seed 7 --frames 3 >"$work/out" 2>"$work/err")
status=$?
mv "$work/SVGA256.BGI" "$data/SVGA256.BGI"
expect "without its driver file: status 1" "$status" 1
expect "without its driver file: the BGI line" "$(cat "$work/out")" \
  "BGI Error: Graphics not initialized (use InitGraph)"
expect "without its driver file: every place named" "$(cat "$work/err")" \
  "vimba: 'SVGA256.BGI': not found in the current directory, '$data' or '$root/usr/games'"

# One version, the project's (CMakeLists.txt): the package's, the program's,
# the manual page's, the changelog's newest entry and the AppStream release.
expect "--version names the package's version" "$("$program" --version)" "vimba $version"
expect "the changelog's newest entry is the version" \
  "$(zcat "$root/usr/share/doc/vimba/changelog.gz" | head -n 1 | cut -d' ' -f1,2)" "vimba ($version)"
grep -q "<release version=\"$version\"" "$metainfo" && pass "the AppStream release is the version" ||
  fail "the AppStream release is the version" "$(grep '<release' "$metainfo")"

# Every option of --help, for the manual page and the completions, and the
# kinds of --display it lists under that option (27 columns in).
options=$("$program" --help | grep -oE -- '--[a-z][a-z-]+' | sort -u)
[[ -n $options ]] || fail "--help names the options"
display_kinds=$("$program" --help | awk '/^      --display=/ { on = 1; next }
  on && /^      --/ { exit }
  on && /^                           [a-z]/ { print $1 }' | xargs)
[[ -n $display_kinds ]] || fail "--help names the kinds of --display"
# A kind as it is being typed: every letter but its last, which only it
# starts with.
typed_kind=""
for kind in $display_kinds; do
  others=$(tr ' ' '\n' <<<"$display_kinds" | grep -c -- "^${kind%?}")
  if [[ $others -eq 1 && ${#kind} -gt 1 ]]; then typed_kind=$kind; break; fi
done
[[ -n $typed_kind ]] || fail "a kind of --display that one prefix names"

# --- the manual page -----------------------------------------------------------
man_text=$(MANWIDTH=80 man --warnings -E UTF-8 -l "$root/usr/share/man/man6/vimba.6.gz" 2>"$work/man_err")
expect "the manual page renders without warnings" "$(cat "$work/man_err")" ""
grep -q "vimba $version" <<<"$man_text" && pass "the manual page names the version" ||
  fail "the manual page names the version"
# Each option, variable and file is a term of its own list (a line that
# starts with it), each section a heading.
missing=""
for term in $options DISPLAY SDL_VIDEODRIVER COLORTERM NO_COLOR TERM XSCREENSAVER_WINDOW SVGA256.BGI; do
  grep -qE -- "^ +(-[a-z], )?$term(,| |$)" <<<"$man_text" || missing+=" $term"
done
for heading in OPTIONS KEYS SCREENSAVER "EXIT STATUS" FILES ENVIRONMENT; do
  grep -qx -- "$heading" <<<"$man_text" || missing+=" $heading"
done
expect "the manual page describes every option, key, exit status, file and variable" "$missing" ""

# --- desktop entry, metainfo, icons ----------------------------------------------
out=$(desktop-file-validate "$root/usr/share/applications/vimba.desktop" 2>&1)
if [[ $? -eq 0 && -z $out ]]; then pass "desktop-file-validate"; else fail "desktop-file-validate" "$out"; fi
# A screensaver has no main category (Debian's XScreenSaver entries get the
# same hint): anything else is a finding.
out=$(desktop-file-validate "$entry" 2>&1)
status=$?
findings=$(grep -v 'hint: value "Screensaver;" for key "Categories" in group "Desktop Entry" does not contain a registered main category' <<<"$out")
if [[ $status -eq 0 && -z $findings ]]; then
  pass "desktop-file-validate: the screensaver entry"
else
  fail "desktop-file-validate: the screensaver entry" "$out"
fi
out=$(appstreamcli validate --no-net --strict "$metainfo" 2>&1)
if [[ $? -eq 0 ]]; then pass "appstreamcli validate"; else fail "appstreamcli validate" "$out"; fi
out=$(appstreamcli validate-tree --no-net "$root" 2>&1)
if [[ $? -eq 0 ]]; then pass "appstreamcli validate-tree"; else fail "appstreamcli validate-tree" "$out"; fi
placeholders=$(grep -oE '[a-z]+://[^<"]*example\.[a-z]+[^<"]*' "$metainfo")
expect "the metadata names no placeholder address" "$placeholders" ""
sizes=""
for icon in "$root"/usr/share/icons/hicolor/*/apps/vimba.png; do
  size=$(basename "$(dirname "$(dirname "$icon")")")
  sizes+=" $size"
  described=$(file -b "$icon")
  [[ $described == "PNG image data, ${size/x/ x },"* ]] || fail "icon $size is ${size}" "$described"
done
expect "icons at the usual sizes" "$(tr ' ' '\n' <<<"$sizes" | sort -n | xargs)" \
  "16x16 24x24 32x32 48x48 64x64 128x128 256x256"

# --- shell completion ------------------------------------------------------------
bash_file=$root/usr/share/bash-completion/completions/vimba
zsh_dir=$root/usr/share/zsh/vendor-completions
mkdir "$work/files" "$work/files/folder"
touch "$work/files/shot.png" "$work/files/run.gif" "$work/files/run.mp4" "$work/files/notes.txt"
in_files() { (cd "$work/files" && "$@"); }
bash_completes() { in_files bash "$here/complete_bash.sh" "$bash_file" "$1" | xargs; }
expect "bash: --disp completes to --display" "$(bash_completes 'vimba --disp')" "--display"
expect "bash: --display offers its kinds" "$(bash_completes 'vimba --display ')" "$display_kinds"
expect "bash: --display=${typed_kind%?} completes to $typed_kind" \
  "$(bash_completes "vimba --display=${typed_kind%?}")" "$typed_kind"
expect "bash: --screenshot offers PNG files and folders" "$(bash_completes 'vimba --screenshot ' | tr ' ' '\n' | sort | xargs)" "folder shot.png"
expect "bash: --record offers GIF and video files and folders" "$(bash_completes 'vimba --record ' | tr ' ' '\n' | sort | xargs)" "folder run.gif run.mp4"
expect "bash: every option of --help is offered" "$(bash_completes 'vimba --' | tr ' ' '\n' | grep -- '^--' | sort -u | xargs)" "$(xargs <<<"$options")"

zsh_completes() { in_files timeout 30 zsh -f "$here/complete_zsh.zsh" "$zsh_dir" "$1"; }
expect "zsh: --disp completes to --display=" "$(zsh_completes 'vimba --disp')" "vimba --display="
expect "zsh: --display ${typed_kind%?} completes to $typed_kind" \
  "$(zsh_completes "vimba --display ${typed_kind%?}")" "vimba --display $typed_kind "
expect "zsh: --screenshot s completes to shot.png" "$(zsh_completes 'vimba --screenshot s')" "vimba --screenshot shot.png "
expect "zsh: --record run.g completes to run.gif" "$(zsh_completes 'vimba --record run.g')" "vimba --record run.gif "
missing=""
for option in $options; do grep -qE -- "(^|[^a-z-])$option([^a-z-]|\$)" "$zsh_dir/_vimba" || missing+=" $option"; done
expect "zsh: every option of --help is described" "$missing" ""

if ((failures > 0)); then
  echo "check_package: $failures check(s) failed" >&2
  exit 1
fi
echo "check_package: all checks passed"

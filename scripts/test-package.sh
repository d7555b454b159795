#!/usr/bin/env bash
# Builds the Debian package and checks it as a user meets it: the build is reproducible, lintian,
# the desktop entry and the metainfo validators pass, then it is installed on this machine with
# apt-get without the recommended packages, the installed /usr/bin/qinghe-novel is started under
# a private Xvfb in a fresh folder, and the test checks that chapter 1 opened, that the window
# shows Chinese glyphs rather than boxes and that it closes normally; the package is removed
# again. The machine is left as it was: only what the install added is removed. Needs root, or
# sudo.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh --test
export QINGHE_SETUP_DONE=3
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
apt_get() { $SUDO apt-get -o DPkg::Lock::Timeout=300 -q "$@"; }
fail() { echo "FAIL: $*" >&2; exit 1; }

./scripts/package.sh >/dev/null
debs=(dist/qinghe-novel_*.deb)
[ "${#debs[@]}" -eq 1 ] || fail "dist/ holds ${#debs[@]} packages"
deb="$PWD/${debs[0]}"
echo "== package: $deb"
dpkg-deb --field "$deb" Depends Recommends Suggests

# The program cannot do its job without the site opener, nor show its captions without a
# Chinese font: both must be dependencies, not recommendations.
depends=$(dpkg-deb --field "$deb" Depends)
font_choices=$(tr ',' '\n' <<<"$depends" | grep 'fonts-' | tr -d ' ' || true)
grep -Eq '(^|, )xdg-utils(,|$| )' <<<"$depends" || fail "the package does not depend on xdg-utils"
[ -n "$font_choices" ] || fail "the package depends on no font"

# Reproducible: a second build, whose generated pictures (the icon, the skin) are drawn again
# and so carry new file times, gives the same bytes. The whole build is not repeated: only what
# takes a time stamp (the resources, the archive) is made anew, which keeps the test quick.
echo "== reproducible build"
first=$(mktemp)
cp "$deb" "$first"
sleep 1
rm -rf build-package/app/icons build-package/skin/skins
./scripts/package.sh >/dev/null
if ! cmp -s "$first" "$deb"; then
    rm -f "$first"
    fail "two builds of the package differ"
fi
rm -f "$first"

# Tags that are only information are left out: the one this package has is explained in
# cmake/DebianPackage.cmake.
echo "== lintian"
lintian --fail-on error,warning "$deb" 2> >(grep -v 'running with root privileges' >&2)

echo "== desktop entry and metainfo"
contents=$(mktemp -d)
trap 'rm -rf "$contents"' EXIT
dpkg-deb -x "$deb" "$contents"
desktop-file-validate "$contents"/usr/share/applications/*.desktop
appstreamcli validate --no-net "$contents"/usr/share/metainfo/*.metainfo.xml

if dpkg-query -W -f='${Status}' qinghe-novel 2>/dev/null | grep -q "install ok installed"; then
    fail "qinghe-novel is installed on this machine already; this test installs and removes it"
fi
# Recommended packages are not installed: the test must not leave an input method behind.
# What the install would add besides the program (missing libraries) is removed with it.
added=$(apt_get -s install --no-install-recommends "$deb" | awk '/^Inst /{print $2}')
echo "== installing: $(echo $added)"
# Removes what the install added, and refuses when apt would take anything else with it.
remove_package() {
    local going
    going=$(apt_get -s remove $added | awk '/^Remv /{print $2}' | sort)
    if [ "$going" != "$(tr ' ' '\n' <<<"$added" | sort)" ]; then
        echo "FAIL: removing the package would also remove: $(echo $going)" >&2
        return 1
    fi
    apt_get remove -y $added >/dev/null
}
trap 'remove_package; rm -rf "$contents"' EXIT
apt_get install -y --no-install-recommends "$deb" >/dev/null
[ -x /usr/bin/qinghe-novel ] || fail "the package installed no /usr/bin/qinghe-novel"
[ -f /usr/share/man/man1/qinghe-novel.1.gz ] || fail "the package installed no manual page"
[ -x /usr/bin/xdg-open ] || fail "xdg-open is not there after the install"
# A font of the dependency's choices that fontconfig offers for Chinese.
chinese_fonts=$(fc-list :lang=zh file | sed 's/: *$//')
font_packages=$(xargs -r -d '\n' dpkg -S <<<"$chinese_fonts" 2>/dev/null | cut -d: -f1 | tr ',' '\n' \
    | tr -d ' ' | sort -u || true)
tr '|' '\n' <<<"$font_choices" | grep -qxFf - <(echo "$font_packages") \
    || fail "no font of '$font_choices' covers Chinese (fontconfig: $(echo $font_packages))"

echo "== starting the installed program"
(
    APP=/usr/bin/qinghe-novel
    source tests/e2e/lib.sh
    start_xvfb
    start_app
    expect_file novel/01.chr ''
    [ "$(stat -c %s "$E2E_WORK/novel/01.chr")" -eq 0 ] || fail "chapter 1 is not empty"

    close_window() {
        xdotool windowfocus --sync "$WINDOW" key alt+F4
        for _ in $(seq 1 100); do kill -0 "$APP_PID" 2>/dev/null || break; sleep 0.05; done
        kill -0 "$APP_PID" 2>/dev/null && fail "the window did not close on Alt+F4"
        local status=0
        wait "$APP_PID" || status=$?
        APP_PID=""
        WINDOW=""
        [ "$status" -eq 0 ] || fail "the program ended with status $status"
    }
    xdotool mousemove 0 0
    still_shot "$E2E_TMP/installed.png"
    close_window

    # The same window with only fonts that lack Chinese shows a box for every character; the
    # installed window must look different, drawn with real glyphs.
    mkdir "$E2E_TMP/latin-fonts"
    latin_fonts=$(comm -23 <(fc-list :lang=en file | sed 's/: *$//' | sort) \
        <(echo "$chinese_fonts" | sort))
    while read -r font; do
        [ -z "$font" ] || ln -sf "$font" "$E2E_TMP/latin-fonts/"
    done <<<"$latin_fonts"
    [ -n "$(ls -A "$E2E_TMP/latin-fonts")" ] || fail "no font without Chinese to draw boxes with"
    cat >"$E2E_TMP/latin-fonts.conf" <<CONF
<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "fonts.dtd">
<fontconfig>
  <dir>$E2E_TMP/latin-fonts</dir>
  <cachedir>$E2E_TMP/font-cache</cachedir>
</fontconfig>
CONF
    FONTCONFIG_FILE="$E2E_TMP/latin-fonts.conf" start_app
    xdotool mousemove 0 0
    still_shot "$E2E_TMP/boxes.png"
    close_window
    differing=$(differing_pixels "$E2E_TMP/installed.png" "$E2E_TMP/boxes.png")
    [ "$differing" -gt 200 ] \
        || fail "the window's Chinese text looks like boxes ($differing pixels differ from a box rendering)"
    echo "glyphs: $differing pixels differ from the window drawn with boxes"
)

echo "== removing"
remove_package
trap 'rm -rf "$contents"' EXIT
dpkg-query -W -f='${Status}' qinghe-novel 2>/dev/null | grep -q "install ok installed" \
    && fail "qinghe-novel is still installed"
[ ! -e /usr/bin/qinghe-novel ] || fail "/usr/bin/qinghe-novel is still there"
echo "package: passed"

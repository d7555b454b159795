#!/usr/bin/env bash
# Builds the Debian package and checks it as a user meets it: lintian, the desktop entry and
# the metainfo validators, then installs it on this machine with apt-get, starts the installed
# /usr/bin/qinghe-novel under a private Xvfb in a fresh folder, checks that chapter 1 opened and
# that the window closes normally, and removes the package again. The machine is left as it
# was: only what the install added is removed. Needs root, or sudo.
set -euo pipefail
cd "$(dirname "$0")/.."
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

# Tags that are only information are left out: the two this package has are explained in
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

echo "== starting the installed program"
(
    APP=/usr/bin/qinghe-novel
    source tests/e2e/lib.sh
    start_xvfb
    start_app
    expect_file novel/01.chr ''
    [ "$(stat -c %s "$E2E_WORK/novel/01.chr")" -eq 0 ] || fail "chapter 1 is not empty"
    xdotool windowfocus --sync "$WINDOW" key alt+F4
    for _ in $(seq 1 100); do kill -0 "$APP_PID" 2>/dev/null || break; sleep 0.05; done
    kill -0 "$APP_PID" 2>/dev/null && fail "the window did not close on Alt+F4"
    status=0
    wait "$APP_PID" || status=$?
    APP_PID=""
    [ "$status" -eq 0 ] || fail "the program ended with status $status"
)

echo "== removing"
remove_package
trap 'rm -rf "$contents"' EXIT
dpkg-query -W -f='${Status}' qinghe-novel 2>/dev/null | grep -q "install ok installed" \
    && fail "qinghe-novel is still installed"
[ ! -e /usr/bin/qinghe-novel ] || fail "/usr/bin/qinghe-novel is still there"
echo "package: passed"

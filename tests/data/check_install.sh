#!/usr/bin/env bash
# Installs the build into a scratch prefix and checks that the program, its icon at every
# size, its desktop entry, its metainfo, its manual page and its copyright notice and change
# log land where desktops and Debian's tools look for them.
# Usage: check_install.sh <build folder> <application id> <version>
set -euo pipefail
build=$1 id=$2 version=$3
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null

fail() { echo "FAIL: $*" >&2; exit 1; }
# A number as the four bytes of a big-endian 32-bit integer, as od prints them.
be32() { echo "$(( $1 >> 24 & 255 )) $(( $1 >> 16 & 255 )) $(( $1 >> 8 & 255 )) $(( $1 & 255 ))"; }
[ -x "$prefix/bin/qinghe-novel" ] || fail "no program in bin"
for size in 16 24 32 48 64 128 256; do
    icon="$prefix/share/icons/hicolor/${size}x${size}/apps/$id.png"
    [ -f "$icon" ] || fail "no ${size}px icon"
    # PNG header: width and height at bytes 16..23, colour type 6 (RGBA) at byte 25.
    header=$(od -An -tu1 -j16 -N10 "$icon" | tr -s ' ')
    [ "$header" = " $(be32 "$size") $(be32 "$size") 8 6" ] || fail "${size}px icon header:$header"
done
svg="$prefix/share/icons/hicolor/scalable/apps/$id.svg"
[ -f "$svg" ] || fail "no scalable icon"
grep -q '<svg xmlns="http://www.w3.org/2000/svg"' "$svg" || fail "the scalable icon is no SVG picture"
if command -v xmllint >/dev/null; then
    xmllint --noout "$svg" || fail "the scalable icon is not well-formed"
fi
# Drawn from the same pieces as the 256 px picture: rendered at that size, the two match
# closely (anti-aliasing aside).
if command -v rsvg-convert >/dev/null && command -v compare >/dev/null; then
    rsvg-convert -w 256 -h 256 -o "$prefix/svg.png" "$svg" || fail "the scalable icon does not render"
    error=$( (compare -metric RMSE "$prefix/svg.png" \
        "$prefix/share/icons/hicolor/256x256/apps/$id.png" null: 2>&1 || true) \
        | sed -E 's/.*\((.*)\).*/\1/')
    awk -v e="$error" 'BEGIN { exit !(e < 0.02) }' \
        || fail "the scalable icon differs from the 256 px one (RMSE $error)"
fi
desktop="$prefix/share/applications/$id.desktop"
[ -f "$desktop" ] || fail "no desktop entry"
grep -qx "Icon=$id" "$desktop" || fail "desktop entry names another icon"
grep -qx "Exec=qinghe-novel" "$desktop" || fail "desktop entry starts another program"
metainfo="$prefix/share/metainfo/$id.metainfo.xml"
[ -f "$metainfo" ] || fail "no metainfo"
grep -q "<id>$id</id>" "$metainfo" || fail "metainfo has another id"
grep -q "<release version=\"$version\"" "$metainfo" || fail "metainfo lacks release $version"
if command -v desktop-file-validate >/dev/null; then
    desktop-file-validate "$desktop" || fail "desktop entry does not validate"
fi
man="$prefix/share/man/man1/qinghe-novel.1.gz"
gzip -t "$man" 2>/dev/null || fail "no compressed manual page"
zcat "$man" | grep -q '^\.TH QINGHE-NOVEL 1' || fail "manual page has another title"
doc="$prefix/share/doc/qinghe-novel"
grep -q '^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' \
    "$doc/copyright" || fail "no copyright notice"
zcat "$doc/changelog.gz" | head -n 1 | grep -q "^qinghe-novel ($version) " \
    || fail "change log does not start with version $version"
# The metainfo's releases are the change log's entries: the same versions and dates, in order.
log_releases=$(zcat "$doc/changelog.gz" | awk '
    /^[a-z0-9.+-]+ \(/ { version = substr($2, 2, length($2) - 2) }
    /^ -- / { sub(/.*>  /, ""); print version, $0 }' | while read -r v date; do
        echo "$v $(date -d "$(awk '{ print $2, $3, $4 }' <<<"$date")" +%F)"; done)
meta_releases=$(grep -o '<release version="[^"]*" date="[^"]*"' "$metainfo" \
    | sed -E 's/.*version="([^"]*)" date="([^"]*)"/\1 \2/')
[ -n "$log_releases" ] && [ "$log_releases" = "$meta_releases" ] \
    || fail "metainfo releases ($meta_releases) are not the change log's ($log_releases)"
if command -v appstreamcli >/dev/null; then
    appstreamcli validate --no-net "$metainfo" >/dev/null || fail "metainfo does not validate"
fi
echo "install layout: passed"

#!/usr/bin/env bash
# Under a dark desktop theme the window, the About panel's notice and link included, looks
# exactly as under the default light palette: every colour comes from the skin. The theme is
# Qt's GTK platform theme with Adwaita's dark variant, as a GNOME desktop sets it.
APP=$1
DESKTOP_PALETTE=$2
source "$(dirname "$0")/lib.sh"

dark_theme=(QT_QPA_PLATFORMTHEME=gtk3 GTK_THEME=Adwaita:dark XDG_CURRENT_DESKTOP=GNOME)
# GTK, which Qt's GTK platform theme loads, keeps glib allocations of its own that it never
# frees; only this test loads it, so only its dark run passes over them in a sanitizer build.
if [[ "${LSAN_OPTIONS:-}" == *suppressions=* ]]; then
    suppressions=$(tr ':' '\n' <<<"$LSAN_OPTIONS" | sed -n 's/^suppressions=//p')
    { cat "$suppressions"; echo "leak:libglib-2.0.so"; } >"$E2E_TMP/lsan-gtk.supp"
    dark_theme+=("LSAN_OPTIONS=${LSAN_OPTIONS/suppressions=$suppressions/suppressions=$E2E_TMP/lsan-gtk.supp}")
fi
[ -n "$(find /usr/lib -path '*platformthemes/libqgtk3.so' -print -quit 2>/dev/null)" ] \
    || { echo "SKIP: Qt's GTK platform theme is not installed (scripts/setup.sh --test installs it)"; exit 77; }
[ -d /usr/share/themes/Adwaita-dark ] || [ -f /usr/share/themes/Adwaita/gtk-3.0/gtk-dark.css ] \
    || { echo "SKIP: no dark GTK theme is installed (gnome-themes-extra)"; exit 77; }

start_xvfb

# The theme must really reach Qt, or the comparison below would prove nothing.
eval "$(env "${dark_theme[@]}" "$DESKTOP_PALETTE" 2>/dev/null)"
[ "$WINDOW_LIGHTNESS" -lt 100 ] && [ "$BASE_LIGHTNESS" -lt 100 ] \
    || fail "the dark theme did not reach Qt (window $WINDOW_LIGHTNESS, base $BASE_LIGHTNESS)"

# Starts the program with the given environment, takes the window without and with the About
# panel shown, and closes it again.
shoot() {
    local name=$1
    shift
    rm -rf "$E2E_WORK/novel"
    (cd "$E2E_WORK" && env "$@" PATH="$E2E_BIN:$PATH" "$APP" >"$E2E_TMP/app.log" 2>&1) &
    APP_PID=$!
    poll eval 'WINDOW=$(main_window); [ -n "$WINDOW" ]' || fail "the window did not appear ($name)"
    expect_file novel/01.chr ''
    # The pointer rests where neither run shows a hover.
    point_at 400 10
    still_shot "$E2E_TMP/$name-main.png"
    click_at 61 308     # 关于
    point_at 400 10
    still_shot "$E2E_TMP/$name-about.png"
    xdotool windowfocus --sync "$WINDOW" key alt+F4
    poll eval '! kill -0 "$APP_PID" 2>/dev/null' || fail "the window did not close ($name)"
    wait "$APP_PID" || true
    APP_PID=""
    WINDOW=""
}

shoot light
shoot dark "${dark_theme[@]}"

[ "$(differing_pixels "$E2E_TMP/light-main.png" "$E2E_TMP/light-about.png")" -gt 1000 ] \
    || fail "the About panel did not open"
for view in main about; do
    pixels=$(differing_pixels "$E2E_TMP/light-$view.png" "$E2E_TMP/dark-$view.png")
    if [ "$pixels" != 0 ]; then
        dir=${E2E_SCREENSHOT_DIR:-/tmp}
        cp "$E2E_TMP/light-$view.png" "$dir/e2e-darktheme-light-$view.png"
        cp "$E2E_TMP/dark-$view.png" "$dir/e2e-darktheme-dark-$view.png"
        fail "$pixels pixels of the window ($view) differ under the dark theme; see $dir/e2e-darktheme-*-$view.png"
    fi
done
echo "e2e_darktheme: passed"

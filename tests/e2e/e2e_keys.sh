#!/usr/bin/env bash
# Keys and requests the window does not promise, on the real program: Alt with a key types no
# text and clicks no button, whichever control has the focus, while Alt+F4 still closes; the
# editor's context menu opens from the keyboard with Shift+F10 as with the menu key, and after
# each kind of start (no chapter folder, an empty chapter, a chapter with text) it offers
# nothing to undo; on an X server without a window manager the minimize button leaves the
# window as it was, named for a screen reader. Run bare and under openbox (E2E_WM).
APP=$1
source "$(dirname "$0")/lib.sh"

TITLE="青禾社区小说写作工具V1.0 Alpha by青禾"

# Fails unless the element has (or, with "no", lacks) the state.
expect_state() {
    local want=yes states
    [ "$1" = no ] && { want=no; shift; }
    states=$(reader states "$1" "$2") || fail "the states of $1 '$2' could not be read"
    if grep -qx "$3" <<<"$states"; then
        [ "$want" = yes ] || fail "$1 '$2' is $3 ($4)"
    else
        [ "$want" = no ] || fail "$1 '$2' is not $3 ($4): $(tr '\n' ' ' <<<"$states")"
    fi
}

# Opens the editor's context menu with the key given and chooses its first enabled item (the
# menu opens with none highlighted; Down goes to the first that can be chosen).
choose_first_menu_item() {
    xdotool key "$1"
    poll popup_shown || fail "the context menu did not open with $1"
    xdotool key Down Return
    poll eval '! popup_shown' || fail "the context menu did not close"
}

# Whether chapter 1's bytes are those printf gives for one of the formats.
chapter_is_one_of() {
    local actual format
    actual=$(hex <"$E2E_WORK/novel/01.chr")
    for format in "$@"; do
        [ "$actual" = "$(printf "$format" | hex)" ] && return 0
    done
    return 1
}

# Fails unless a reader finds the window under the program's title; $1 names the step.
expect_window_named() {
    reader tree | awk -F'\t' -v title="$TITLE" '$2 == "frame" && $3 == title { found = 1 }
        END { exit !found }' || fail "$1 the window has no name for a reader"
}

start_xvfb
start_accessibility_bus

# Undo after each kind of start. With text on the clipboard the context menu's first enabled
# item is Undo when there is something to undo, and Paste when there is not.
put_clipboard 'p'
for start in "no chapter folder" "empty chapter" "chapter with text"; do
    rm -rf "${E2E_WORK:?}/novel"
    chapter=''
    case "$start" in
    "empty chapter") mkdir "$E2E_WORK/novel" && : >"$E2E_WORK/novel/01.chr" ;;
    "chapter with text")
        chapter='ab\r\n\xb5\xda'
        mkdir "$E2E_WORK/novel" && printf "$chapter" >"$E2E_WORK/novel/01.chr"
        ;;
    esac
    start_app
    expect_file novel/01.chr "$chapter"
    click_at 400 200
    xdotool key ctrl+End
    choose_first_menu_item shift+F10
    expect_file novel/01.chr "${chapter}p"
    type_text "z"
    expect_file novel/01.chr "${chapter}pz"
    # Now there is an edit to undo, and the menu key opens the same menu.
    choose_first_menu_item Menu
    poll chapter_is_one_of "${chapter}p" "$chapter" \
        || fail "Undo was not the first item after typing ($start): $(hex <"$E2E_WORK/novel/01.chr")"
    close_app "$start"
done

# Alt with a key, with the editor, the Paste button or the About button holding the focus:
# nothing is typed, pasted or shown.
ALT_KEYS=(alt+a alt+x alt+Return alt+KP_Enter alt+shift+1 alt+ctrl+b)
# A window manager keeps Alt+Space for its own window menu (openbox does): the program never
# gets it there.
[ -z "${E2E_WM:-}" ] && ALT_KEYS+=(alt+space)
printf 'one' >"$E2E_WORK/novel/01.chr"
start_app
put_clipboard 'pasted'
click_at 400 200
xdotool key ctrl+End
# In the editor the keys after them show that they were handled, and how.
xdotool key "${ALT_KEYS[@]}"
type_text "!"
expect_file novel/01.chr 'one!'
before=$(modified)
for button in 粘贴 关于; do
    focus_on "push button" "$button"
    xdotool key "${ALT_KEYS[@]}"
    # What does not happen has nothing to wait for: the program answers the reader after the
    # keys, and a wrong paste or panel is given a while to show.
    reader focused >/dev/null
    sleep 0.3
    expect_file novel/01.chr 'one!'
    [ "$(modified)" = "$before" ] || fail "Alt with a key on $button wrote the chapter"
    expect_state no panel 关于 showing "Alt with a key on $button"
    popup_shown && fail "Alt with a key on $button opened a window"
    expect_focused "push button" "$button" "Alt with a key on $button"
done
# The keys themselves reach the button: without Alt, Space clicks it.
xdotool key space
poll eval 'reader states panel 关于 | grep -qx showing' || fail "Space did not click 关于"
close_app "Alt+F4 after the Alt keys"

# Minimize without a window manager: nothing hides the window, so it stays as it was.
if [ -z "${E2E_WM:-}" ]; then
    printf 'one' >"$E2E_WORK/novel/01.chr"
    start_app
    read_window_frame
    normal=$(geometry)
    [ "$(reader do "push button" 最小化 Press)" = True ] || fail "pressing 最小化"
    # The press is answered first and then acted on; the window's own answer comes after.
    reader tree >/dev/null
    sleep 0.3
    expect_window_named "after minimize"
    expect_geometry "$normal" "after minimize without a window manager"
    [ "$(reader do "push button" 最大化 Press)" = True ] || fail "pressing 最大化"
    expect_geometry "0 0 $SCREEN_WIDTH $SCREEN_HEIGHT" "maximized after minimize"
    expect_window_named "after maximize"
    [ "$(reader do "push button" 还原 Press)" = True ] || fail "pressing 还原"
    expect_geometry "$normal" "restored after minimize"
    click_at 400 200
    xdotool key ctrl+End
    type_text "?"
    expect_file novel/01.chr 'one?'
    close_app "after minimize"
fi
echo "e2e_keys: passed"

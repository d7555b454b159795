#!/usr/bin/env bash
# Two computers writing the novel through Syncthing: this computer runs the real program on its
# novel/ folder, the "other computer" is a plain folder that the test edits as an editor there
# would, and two real Syncthing instances on the loopback address sync the two folders. What
# is typed here reaches the other side byte for byte; a version from the other side makes the
# program ask, and the version given up is kept whole in the chapter's history; both sides
# changing the chapter at once leaves a Syncthing conflict copy, which the program keeps in the
# history and tells of once; nothing written on either side is lost; and the leftover of a
# killed save, kept out of the sync by the writer's ignore pattern, never reaches the other
# side and is removed by the program's own next first save.
APP=$1
source "$(dirname "$0")/lib.sh"

need syncthing curl xdotool python3 iconv
syncthing serve --version >/dev/null 2>&1 || skip "syncthing does not run here"

HISTORY="$XDG_DATA_HOME/qinghe-novel/history"
A_NOVEL="$E2E_WORK/novel"
B_NOVEL="$E2E_TMP/other/novel"
VERSIONS="$E2E_TMP/versions"
mkdir -p "$A_NOVEL" "$B_NOVEL" "$VERSIONS"

# The writer's setup on each computer: the program's temporary files stay out of the sync.
# Syncthing never syncs .stignore itself, so each side has its own.
printf '.*.chr.saving-*\n' >"$A_NOVEL/.stignore"
printf '.*.chr.saving-*\n' >"$B_NOVEL/.stignore"

# --- Syncthing -------------------------------------------------------------------------------

A_HOME="$E2E_TMP/syncthing-a"
B_HOME="$E2E_TMP/syncthing-b"
for home in "$A_HOME" "$B_HOME"; do
    syncthing generate --home="$home" --no-default-folder --skip-port-probing \
        >"$home.generate.log" 2>&1 \
        || { cat "$home.generate.log"; skip "syncthing cannot make its keys here"; }
done
A_ID=$(syncthing serve --home="$A_HOME" --device-id)
B_ID=$(syncthing serve --home="$B_HOME" --device-id)
API_KEY="e2e-$(od -An -N12 -tx1 /dev/urandom | tr -d ' \n')"

# Each side's configuration, from the one `syncthing generate` wrote: four free ports on the
# loopback address (all held at once, so that they differ) for each side's sync connection and
# its GUI/REST address; the two devices at their static addresses; the folder "novel" shared by
# both and made from Syncthing's own folder defaults, as its GUI makes one (conflict copies
# on, ...); and nothing that leaves the machine: no discovery, relays, NAT traversal, usage or
# crash reports, upgrades. Prints the two GUI ports; ends with status 3 where nothing can
# listen on 127.0.0.1.
cat >"$E2E_TMP/stconfig.py" <<'PY'
import copy
import socket
import sys
import xml.etree.ElementTree as ET

key, a_home, a_id, a_folder, b_home, b_id, b_folder = sys.argv[1:8]
try:
    held = [socket.socket() for _ in range(4)]
    for s in held:
        s.bind(("127.0.0.1", 0))
except OSError:
    sys.exit(3)
a_listen, b_listen, a_gui, b_gui = [s.getsockname()[1] for s in held]
devices = [(a_id, a_listen, "this-computer"), (b_id, b_listen, "other-computer")]


def put(parent, tag, text):
    node = parent.find(tag)
    if node is None:
        node = ET.SubElement(parent, tag)
    node.text = text


def configure(home, listen, gui, folder):
    path = f"{home}/config.xml"
    tree = ET.parse(path)
    root = tree.getroot()
    options = root.find("options")
    for tag, text in [("listenAddress", f"tcp://127.0.0.1:{listen}"),
                      ("globalAnnounceEnabled", "false"), ("localAnnounceEnabled", "false"),
                      ("relaysEnabled", "false"), ("natEnabled", "false"),
                      ("urAccepted", "-1"), ("crashReportingEnabled", "false"),
                      ("autoUpgradeIntervalH", "0"), ("startBrowser", "false"),
                      # The same share of a busy machine as the program's, not a lowered one.
                      ("setLowPriority", "false"),
                      # A dropped connection is taken up again within seconds.
                      ("reconnectionIntervalS", "5")]:
        put(options, tag, text)
    gui_node = root.find("gui")
    gui_node.set("enabled", "true")
    gui_node.set("tls", "false")
    put(gui_node, "address", f"127.0.0.1:{gui}")
    put(gui_node, "apikey", key)
    for node in root.findall("device"):
        root.remove(node)
    for device, port, name in devices:
        node = copy.deepcopy(root.find("defaults/device"))
        node.set("id", device)
        node.set("name", name)
        put(node, "address", f"tcp://127.0.0.1:{port}")
        root.insert(0, node)
    node = copy.deepcopy(root.find("defaults/folder"))
    node.set("id", "novel")
    node.set("label", "novel")
    node.set("path", folder)
    # Short: the test waits for every change to go across.
    node.set("rescanIntervalS", "5")
    node.set("fsWatcherEnabled", "true")
    node.set("fsWatcherDelayS", "1")
    for shared in node.findall("device"):
        node.remove(shared)
    for device, _, _ in devices:
        ET.SubElement(node, "device", {"id": device, "introducedBy": ""})
    root.insert(0, node)
    tree.write(path)


configure(a_home, a_listen, a_gui, a_folder)
configure(b_home, b_listen, b_gui, b_folder)
print(a_gui, b_gui)
PY
ports=$(python3 "$E2E_TMP/stconfig.py" "$API_KEY" "$A_HOME" "$A_ID" "$A_NOVEL" \
    "$B_HOME" "$B_ID" "$B_NOVEL") || {
    [ $? -eq 3 ] && skip "nothing can listen on 127.0.0.1 here"
    fail "the Syncthing configuration"
}
read -r A_GUI B_GUI <<<"$ports"

A_SYNCTHING_PID=""
B_SYNCTHING_PID=""
stop_syncthing() {
    local pid
    for pid in $A_SYNCTHING_PID $B_SYNCTHING_PID; do
        kill "$pid" 2>/dev/null || true
    done
    for pid in $A_SYNCTHING_PID $B_SYNCTHING_PID; do
        E2E_PATIENCE=5 poll eval '! kill -0 "$pid" 2>/dev/null' \
            || kill -KILL "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
    # A failed run shows what the two instances said.
    if [ ! -e "$E2E_TMP/passed" ]; then
        local side
        for side in a b; do
            echo "--- syncthing-$side.log (end) ---" >&2
            tail -n 40 "$E2E_TMP/syncthing-$side.log" >&2 2>/dev/null || true
        done
    fi
}
at_exit stop_syncthing
start_syncthing() {
    STNODEFAULTFOLDER=1 STNOUPGRADE=1 syncthing serve --home="$1" --no-browser --no-restart \
        --no-upgrade >"$2" 2>&1 &
}
start_syncthing "$A_HOME" "$E2E_TMP/syncthing-a.log"
A_SYNCTHING_PID=$!
start_syncthing "$B_HOME" "$E2E_TMP/syncthing-b.log"
B_SYNCTHING_PID=$!

# Syncthing's REST API: st SIDE METHOD PATH [BODY] prints the answer (JSON, a field a line);
# fails on an error.
st() {
    local gui_var=${1}_GUI
    curl -fsS --max-time 20 -X "$2" -H "X-API-Key: $API_KEY" \
        ${4:+-H "Content-Type: application/json" --data "$4"} "http://127.0.0.1:${!gui_var}/rest/$3"
}
# Whether the answer to a GET holds the field with the value, as JSON writes them.
st_has() {
    local answer
    answer=$(st "$1" GET "$2" 2>/dev/null) || return 1
    grep -qE "\"$3\": $4(,|\$)" <<<"$answer"
}
# Scans the folder on one side now, as its watcher does a second later; returns once done.
scan() { st "$1" POST "db/scan?folder=novel" >/dev/null || fail "side $1 did not scan"; }
# Pauses or resumes the folder on one side: paused, that side neither scans nor syncs it.
set_paused() {
    st "$1" PATCH config/folders/novel "{\"paused\": $2}" >/dev/null \
        || fail "side $1: the folder's pause could not be set to $2"
}

# --- The program and its helpers ------------------------------------------------------------

start_xvfb
start_accessibility_bus
start_app

# Both instances answer, are connected to each other and have scanned the folder.
poll eval 'st_has A system/ping ping "\"pong\"" && st_has B system/ping ping "\"pong\""' \
    || fail "Syncthing does not answer on 127.0.0.1:$A_GUI and 127.0.0.1:$B_GUI"
poll st_has A system/connections connected true \
    || fail "the two Syncthing instances did not connect"
for side in A B; do
    poll st_has "$side" "db/status?folder=novel" state '"idle"' \
        || fail "side $side's folder did not become idle"
done

# Chapter bytes as the program writes them, from UTF-8 text (printf's format): GBK, CR LF.
chapter_bytes() {
    printf "$1" | sed -z 's/\n/\r\n/g' | iconv -f UTF-8 -t GBK
}
# Keeps a version of the chapter under a name, for the check that nothing is lost.
version() {
    chapter_bytes "$2" >"$VERSIONS/$1.chr"
}
# Waits until the file holds exactly the version's bytes; $3 names the step.
expect_version() {
    local path=$1 expected="$VERSIONS/$2.chr"
    poll cmp -s "$path" "$expected" && return 0
    [ -n "$APP_PID" ] && expect_alive "$3"
    echo "expected: $(od -An -c "$expected")" >&2
    echo "actual:   $( [ -f "$path" ] && od -An -c "$path" || echo '<missing>')" >&2
    fail "$3: $path does not hold version $2"
}
# The other computer's editor saving the chapter: a new file written beside the folder and
# renamed over the chapter, or the chapter written in place.
other_saves_renamed() {
    cp "$VERSIONS/$1.chr" "$E2E_TMP/other/01.chr.new"
    mv "$E2E_TMP/other/01.chr.new" "$B_NOVEL/01.chr"
}
other_saves_in_place() {
    cat "$VERSIONS/$1.chr" >"$B_NOVEL/01.chr"
}
# The first history version of chapter 1 whose name carries the reason and that holds the
# file's bytes, if any.
in_history() {
    local kept
    for kept in "$HISTORY"/*/01/*-"$1"-*.chr; do
        [ -f "$kept" ] && cmp -s "$kept" "$2" && { echo "$kept"; return 0; }
    done
    return 1
}
# What the program's boxes say, as a screen reader reads them.
boxes() { reader tree 2>/dev/null || true; }
# Waits for the version question and checks what it says; $1 names the step.
expect_question() {
    local text=""
    poll eval 'text=$(boxes); [[ $text == *"已被其他程序修改"* ]]' || fail "$1: nobody was asked"
    case "$text" in
    *"第一章的文件“$A_NOVEL/01.chr”已被其他程序修改"*"“$HISTORY/"*"/01/"*"-编辑器中的版本-"*".chr”"*"“$HISTORY/"*"/01/"*"-磁盘上的版本-"*".chr”"*) ;;
    *) fail "$1: the question says '$text'" ;;
    esac
}
answer() {
    [ "$(reader do "push button" "$1" Press)" = True ] || fail "cannot press '$1'"
}
expect_no_box() {
    poll eval '! popup_shown' || fail "$1: a box is still shown"
}

# --- Typing here reaches the other computer, byte for byte ----------------------------------

click_at 400 200
type_text "青禾"
xdotool key Return
type_text "abc"
version typed-here '青禾\nabc'
expect_version "$A_NOVEL/01.chr" typed-here "typing here"
expect_version "$B_NOVEL/01.chr" typed-here "typing here, on the other computer"

# --- A version from the other computer: the writer is asked ---------------------------------

# Renamed over the chapter there; the editor's version is kept (Return, the default answer).
version other-first '他们的版本\n第二行'
other_saves_renamed other-first
scan B
expect_question "the other computer's renamed version"
# Nothing is saved here before the answer: the chapter holds the other computer's version.
expect_version "$A_NOVEL/01.chr" other-first "while asking"
box=$(xdotool search --onlyvisible --pid "$APP_PID" | grep -vx "$WINDOW" | head -n 1)
xdotool windowfocus --sync "$box" key Return
expect_no_box "after Return"
expect_version "$A_NOVEL/01.chr" typed-here "the editor's version kept"
expect_version "$B_NOVEL/01.chr" typed-here "the editor's version kept, on the other computer"
in_history 磁盘上的版本 "$VERSIONS/other-first.chr" >/dev/null \
    || fail "the other computer's version is not whole in the history"

# Written in place there; the writer keeps the version on disk.
version other-second '他们的第二版'
other_saves_in_place other-second
scan B
expect_question "the other computer's version written in place"
answer 保留磁盘上的版本
expect_no_box "after keeping the version on disk"
in_history 编辑器中的版本 "$VERSIONS/typed-here.chr" >/dev/null \
    || fail "the editor's version is not whole in the history"
expect_version "$A_NOVEL/01.chr" other-second "the version on disk kept"
expect_version "$B_NOVEL/01.chr" other-second "the version on disk kept, on the other computer"
# The editor shows it, and typing goes on from it.
click_at 400 200
xdotool key ctrl+End
type_text "续"
version continued '他们的第二版续'
expect_version "$A_NOVEL/01.chr" continued "typing after the answer"
expect_version "$B_NOVEL/01.chr" continued "typing after the answer, on the other computer"

# --- Both computers change the chapter while apart: a conflict copy --------------------------

# Apart (the folder paused here: this side neither scans nor syncs it), the writer types here
# and the other computer saves a version of its own, later: saved again until its time is later
# than this side's, as the file system's clock may give both the same.
set_paused A true
type_text "甲"
version here-apart '他们的第二版续甲'
expect_version "$A_NOVEL/01.chr" here-apart "typing here while apart"
version other-apart '他们的第二版续乙'
poll eval 'other_saves_renamed other-apart; [ "$B_NOVEL/01.chr" -nt "$A_NOVEL/01.chr" ]' \
    || fail "the other computer's version is not later than this side's"
scan B
set_paused A false
# Syncthing keeps the later version (the other computer's) as the chapter and renames this
# computer's to a conflict copy. The program tells of the copy and asks about the chapter, in
# whichever order; the writer keeps the editor's version.
told=""
asked=""
answer_boxes() {
    local text
    text=$(boxes)
    if [ -z "$told" ] && [[ $text == *"同步工具在章节文件夹中留下了第一章的另一个版本"* ]]; then
        told=$text
        answer OK
    fi
    if [ -z "$asked" ] && [[ $text == *"已被其他程序修改"* ]]; then
        asked=$text
        answer 保留编辑器中的版本
    fi
    [ -n "$told" ] && [ -n "$asked" ]
}
poll answer_boxes || fail "after the conflict: told of a copy: ${told:+yes}, asked: ${asked:+yes}"
expect_no_box "after the conflict's boxes"
copies=("$A_NOVEL"/01.sync-conflict-*.chr)
[ -f "${copies[0]}" ] || fail "Syncthing left no conflict copy"
# The box names the copy, by its full path.
copy=""
for candidate in "${copies[@]}"; do
    [[ $told == *"第一章的另一个版本：“$candidate”"* ]] && copy=$candidate
done
[ -n "$copy" ] || fail "the box names no conflict copy: '$told'"
[[ $(basename "$copy") =~ ^01\.sync-conflict-[0-9]{8}-[0-9]{6}-[A-Z0-9]{7}\.chr$ ]] \
    || fail "an unexpected conflict copy name: $copy"
cmp -s "$copy" "$VERSIONS/here-apart.chr" \
    || fail "the conflict copy does not hold this side's version"
in_history 同步冲突副本 "$copy" >/dev/null || fail "the conflict copy is not whole in the history"
in_history 磁盘上的版本 "$VERSIONS/other-apart.chr" >/dev/null \
    || fail "the other computer's version is not whole in the history after the conflict"
expect_version "$A_NOVEL/01.chr" here-apart "the editor's version kept after the conflict"
expect_version "$B_NOVEL/01.chr" here-apart "the editor's version kept after the conflict, there"
# The copy reaches the other computer too, and stays here untouched.
poll cmp -s "$B_NOVEL/$(basename "$copy")" "$copy" \
    || fail "the conflict copy did not reach the other computer"

# --- A killed save's leftover -----------------------------------------------------------------

# What a save killed between writing its new file and the rename leaves: `.01.chr.saving-` and
# eight lower-case letters or digits. Beside it a name of that shape the program never makes
# (capitals): the ignore pattern keeps both off the other computer, and the program removes
# only its own.
printf 'stale' | iconv -f UTF-8 -t GBK >"$A_NOVEL/.01.chr.saving-q7x2m9ka"
printf 'other' >"$A_NOVEL/.01.chr.saving-ABCDEFGH"
# Once this side has scanned them and the other side has everything this side offers, the
# other side lacks both: without the pattern, it would have them by now.
scan A
poll eval 'st_has A "db/completion?folder=novel&device=$B_ID" completion 100 \
    && st_has A "db/completion?folder=novel&device=$B_ID" needItems 0' \
    || fail "the other computer did not catch up with this one"
for name in .01.chr.saving-q7x2m9ka .01.chr.saving-ABCDEFGH; do
    [ ! -e "$B_NOVEL/$name" ] || fail "$name reached the other computer"
done
# The program removes what killed saves of a chapter left at its first save of the chapter
# after loading it: the first after a start, after switching to the chapter or after a version
# question was answered (removeLeftovers in chapters/filereplacer.cpp). A new run here.
close_app "before the restart"
start_app
# The conflict copy was told once: the new run looks at the folder as it starts and tells
# nothing (a box would take the keys), and the keys reach the editor.
click_at 400 200
xdotool key ctrl+End
type_text "丙"
version after-restart '他们的第二版续甲丙'
expect_version "$A_NOVEL/01.chr" after-restart "typing after the restart"
popup_shown && fail "the new run showed a box (the conflict copy told again?)"
[ ! -e "$A_NOVEL/.01.chr.saving-q7x2m9ka" ] || fail "the killed save's leftover was not removed"
[ -e "$A_NOVEL/.01.chr.saving-ABCDEFGH" ] \
    || fail "a file of a name the program never makes was removed"
expect_version "$B_NOVEL/01.chr" after-restart "typing after the restart, on the other computer"
# Nor later, with a change of the chapter gone across since.
for name in .01.chr.saving-q7x2m9ka .01.chr.saving-ABCDEFGH; do
    [ ! -e "$B_NOVEL/$name" ] || fail "$name reached the other computer"
done
# The conflict copy is still there: the program never moves, renames or deletes it.
cmp -s "$copy" "$VERSIONS/here-apart.chr" || fail "the conflict copy changed"

# --- Nothing written on either side is lost --------------------------------------------------

# Each version that met one from the other side, whichever the writer kept, and the last one.
# (The version on disk the writer kept in the second round, and "continued", are not among
# them: the writer typed on in them here.)
for name in typed-here other-first here-apart other-apart after-restart; do
    kept="$VERSIONS/$name.chr"
    found=""
    for place in "$A_NOVEL"/*.chr "$B_NOVEL"/*.chr "$HISTORY"/*/01/*.chr; do
        cmp -s "$kept" "$place" && { found=$place; break; }
    done
    [ -n "$found" ] || fail "version $name is nowhere: $(od -An -c "$kept")"
done
touch "$E2E_TMP/passed"
echo "e2e_syncthing: passed"

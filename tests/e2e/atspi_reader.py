#!/usr/bin/python3
"""What a screen reader asks the program over the AT-SPI bus, through the library Orca uses
(pyatspi over libatspi). Each call is one question; it prints the answer on standard output
and ends with status 1 and a message when the program does not answer or lacks what is
asked for.

  atspi_reader.py tree                      every element: depth, role, name, interfaces
  atspi_reader.py actions ROLE NAME         each action: name and key binding, tab-separated
  atspi_reader.py do ROLE NAME ACTION       runs the action, prints its answer (True/False)
  atspi_reader.py text ROLE NAME            the text, as UTF-8, and its character count
  atspi_reader.py insert ROLE NAME TEXT     inserts TEXT at the end of the text
  atspi_reader.py extents ROLE NAME         x y width height on the screen
  atspi_reader.py description ROLE NAME     the accessible description
  atspi_reader.py states ROLE NAME          its states (enabled, focused, ...), one a line
  atspi_reader.py focus ROLE NAME           asks the element to take the focus
  atspi_reader.py focused                   role and name of the element with the focus
  atspi_reader.py listen                    the program's events, one a line, until ended:
                                            type, role, name, detail1 and the event's data,
                                            tab-separated (tabs, line feeds and backslashes
                                            in the data escaped); "ready" once listening

ROLE is the AT-SPI role name ("push button", "menu item", ...), NAME the accessible name;
the first element of the program in tree order with both is meant.
"""

import sys

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402
import pyatspi  # noqa: E402

APPLICATION = "qinghe-novel"
# A call that gets no answer within this time fails with libatspi's "Did not receive a
# reply", as it does for a screen reader, instead of waiting for libatspi's own 25 seconds.
REPLY_MS = 5000


def fail(message):
    print(message, file=sys.stderr)
    sys.exit(1)


def application():
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        child = desktop.getChildAtIndex(i)
        if child is not None and child.name == APPLICATION:
            return child
    fail("the program is not on the accessibility bus")


def interfaces(node):
    return sorted(Atspi.Accessible.get_interfaces(node))


def walk(node, depth=0):
    yield depth, node
    for i in range(node.childCount):
        child = node.getChildAtIndex(i)
        if child is not None:
            yield from walk(child, depth + 1)


def find(role, name):
    for _, node in walk(application()):
        if node.getRoleName() == role and node.name == name:
            return node
    fail(f"no {role} named '{name}'")


def action_index(node, name):
    action = node.queryAction()
    for i in range(action.nActions):
        if action.getName(i) == name:
            return action, i
    fail(f"'{node.name}' has no action '{name}'")


# What a reader hears of: the focus, text changes and the caret, names, descriptions and what
# appears.
LISTENED = [
    "object:state-changed:focused",
    "object:state-changed:showing",
    "object:text-changed:insert",
    "object:text-changed:delete",
    "object:text-caret-moved",
    "object:property-change:accessible-name",
    "object:property-change:accessible-description",
]


def escaped(value):
    text = "" if value is None else str(value)
    return text.replace("\\", "\\\\").replace("\t", "\\t").replace("\n", "\\n")


def listen():
    def heard(event):
        try:
            source = event.source
            if source is None or source.getApplication().name != APPLICATION:
                return
            fields = [event.type, source.getRoleName(), source.name, event.detail1, event.any_data]
        except gi.repository.GLib.Error:
            return  # gone before it could be asked about
        print("\t".join(escaped(field) for field in fields), flush=True)

    pyatspi.Registry.registerEventListener(heard, *LISTENED)
    print("ready", flush=True)
    pyatspi.Registry.start()


def main(argv):
    Atspi.set_timeout(REPLY_MS, -1)
    command, args = argv[1], argv[2:]
    if command == "tree":
        for depth, node in walk(application()):
            print(f"{depth}\t{node.getRoleName()}\t{node.name}\t{','.join(interfaces(node))}")
    elif command == "actions":
        node = find(*args)
        action = node.queryAction()
        for i in range(action.nActions):
            print(f"{action.getName(i)}\t{action.getKeyBinding(i)}")
    elif command == "do":
        role, name, action_name = args
        action, index = action_index(find(role, name), action_name)
        print(action.doAction(index))
    elif command == "text":
        text = find(*args).queryText()
        count = text.characterCount
        sys.stdout.buffer.write(text.getText(0, count).encode("utf-8"))
        print(f"\n{count}")
    elif command == "insert":
        role, name, inserted = args
        node = find(role, name)
        end = node.queryText().characterCount
        # libatspi sends the length in bytes; Qt 6.4 takes it as characters, which for ASCII
        # is the same.
        if not inserted.isascii():
            fail("insert takes ASCII text only")
        print(node.queryEditableText().insertText(end, inserted, len(inserted)))
    elif command == "description":
        print(find(*args).description)
    elif command == "states":
        for state in sorted(state.value_nick for state in find(*args).getState().get_states()):
            print(state)
    elif command == "focus":
        print(find(*args).queryComponent().grabFocus())
    elif command == "focused":
        for _, node in walk(application()):
            if node.getState().contains(pyatspi.STATE_FOCUSED):
                print(f"{node.getRoleName()}\t{node.name}")
                return
        fail("nothing has the focus")
    elif command == "listen":
        listen()
    elif command == "extents":
        box = find(*args).queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        print(box.x, box.y, box.width, box.height)
    else:
        fail(f"unknown command '{command}'")


if __name__ == "__main__":
    try:
        main(sys.argv)
    except gi.repository.GLib.Error as error:
        fail(f"the program did not answer: {error.message}")

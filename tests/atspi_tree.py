#!/usr/bin/python3
"""Reads a running program's windows through the AT-SPI client library, as a screen reader does.

    atspi_tree.py check        exits with 0 when the library can be used
    atspi_tree.py tree APP     prints the windows of application APP as JSON, once it shows one
    atspi_tree.py listen APP   prints "ready", then a JSON line for every description that
                               changes in APP, until it is stopped

Every object comes as {"role", "name", "description", "states", "children"}; text objects also
carry "caret" (the caret's character offset) and "length" (their number of characters).

Run it with Debian's own /usr/bin/python3, which has the library (package python3-pyatspi).
"""
import json
import sys
import time

import pyatspi


def describe(accessible):
    node = {
        "role": accessible.getRoleName(),
        "name": accessible.name or "",
        "description": accessible.description or "",
        "states": sorted(pyatspi.stateToString(s) for s in accessible.getState().getStates()),
    }
    try:
        text = accessible.queryText()
        node["caret"] = text.caretOffset
        node["length"] = text.characterCount
    except NotImplementedError:
        pass
    node["children"] = [describe(child) for child in accessible if child is not None]
    return node


def application(name, timeout):
    deadline = time.monotonic() + timeout
    while True:
        for app in pyatspi.Registry.getDesktop(0):
            if app is not None and app.name == name and app.childCount > 0:
                return app
        if time.monotonic() > deadline:
            return None
        time.sleep(0.1)


def tree(name):
    app = application(name, 10)
    if app is None:
        sys.exit(f"no application {name!r} with a window on the accessibility bus")
    print(json.dumps([describe(window) for window in app if window is not None]))


def listen(name):
    def changed(event):
        source = event.source
        if source.getApplication().name == name:
            print(json.dumps({"role": source.getRoleName(), "name": source.name or "",
                              "description": source.description or ""}), flush=True)

    pyatspi.Registry.registerEventListener(
        changed, "object:property-change:accessible-description")
    print("ready", flush=True)
    pyatspi.Registry.start()


def main(argv):
    if argv[1:] == ["check"]:
        return
    if len(argv) == 3 and argv[1] == "tree":
        tree(argv[2])
    elif len(argv) == 3 and argv[1] == "listen":
        listen(argv[2])
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main(sys.argv)

#!/usr/bin/python3
"""Reads a running program's windows through the AT-SPI client library, as a screen reader does.

    atspi_tree.py check        exits with 0 when the library can be used
    atspi_tree.py tree APP     prints the windows of application APP as JSON, once it shows one
    atspi_tree.py listen APP   prints "ready", then a JSON line for every description that
                               changes in APP, until it is stopped
    atspi_tree.py runs APP WINDOW TEXT
                               prints as JSON the attribute runs of the text object named TEXT
                               in the window named WINDOW: [{"text", "attributes"}, ...]

Every object comes as {"role", "name", "description", "states", "attributes", "children"};
text objects also carry "caret" (the caret's character offset) and "length" (their number of
characters).

Run it with Debian's own /usr/bin/python3, which has the library (package python3-pyatspi).
"""
import json
import sys
import time

import pyatspi


def pairs(attributes):
    """AT-SPI attributes, given as "name:value" strings, as a dictionary."""
    return dict(a.split(":", 1) for a in attributes if ":" in a)


def describe(accessible):
    node = {
        "role": accessible.getRoleName(),
        "name": accessible.name or "",
        "description": accessible.description or "",
        "states": sorted(pyatspi.stateToString(s) for s in accessible.getState().getStates()),
        "attributes": pairs(accessible.getAttributes()),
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


def find(node, role, name):
    if node.getRoleName() == role and node.name == name:
        return node
    for child in node:
        found = find(child, role, name) if child is not None else None
        if found is not None:
            return found
    return None


def runs(name, window, text_name):
    app = application(name, 10)
    if app is None:
        sys.exit(f"no application {name!r} with a window on the accessibility bus")
    for w in app:
        if w is not None and w.name == window:
            obj = find(w, "text", text_name)
            if obj is None:
                continue
            text = obj.queryText()
            result, offset = [], 0
            while offset < text.characterCount:
                attributes, start, end = text.getAttributes(offset)
                end = max(end, offset + 1)
                result.append({"text": text.getText(start, end),
                               "attributes": pairs(a.strip() for a in attributes.split(";"))})
                offset = end
            print(json.dumps(result))
            return
    sys.exit(f"no text {text_name!r} in a window {window!r}")


def main(argv):
    if argv[1:] == ["check"]:
        return
    if len(argv) == 3 and argv[1] == "tree":
        tree(argv[2])
    elif len(argv) == 3 and argv[1] == "listen":
        listen(argv[2])
    elif len(argv) == 5 and argv[1] == "runs":
        runs(argv[2], argv[3], argv[4])
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main(sys.argv)

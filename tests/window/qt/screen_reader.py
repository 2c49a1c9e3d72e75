#!/usr/bin/python3
"""Reads the window as a screen reader does, through the desktop's accessibility bus (AT-SPI), and holds it to the
table of what each control is announced as: every control's role, name and label, then a run whose status line
announces its changes, at most once per turn of the window's events.

Usage: screen_reader.py TABLE_PROGRAM TREVIK_PROGRAM   (with DISPLAY and the AT-SPI bus set up: screen_reader.sh)
"""
import os
import shutil
import subprocess
import sys
import tempfile
import time

import pyatspi
from gi.repository import GLib

# The role each kind of the table has on the bus.
ROLES = {
    "PushButton": "push button",
    "Label": "label",
    "Text": "text",
    "CheckBox": "check box",
    "Grouping": "panel",
    "ComboBox": "combo box",
    "List": "list",
    "StatusBar": "status bar",
}
# The window's own turns for events come at most this often during a run (FrmMainOptions::pumpInterval).
PUMP_INTERVAL_S = 0.040
failures = []


def fail(message):
    failures.append(message)
    print("FAIL: " + message, file=sys.stderr)


def read_table(program):
    out = subprocess.run([program, "--accessible-table"], check=True, capture_output=True, text=True).stdout
    controls, words = [], {}
    for line in out.splitlines():
        fields = line.split("\t")
        if fields[0] == "control":
            name, role, said, label, x, y, w, h = fields[1:]
            controls.append({"control": name, "role": role, "name": said, "label": label,
                             "place": (int(x), int(y), int(w), int(h))})
        elif fields[0] == "word":
            words[fields[1]] = fields[2]
    return controls, words


def find_app(pid, timeout_s=20):
    deadline = time.time() + timeout_s
    while time.time() < deadline:
        for app in pyatspi.Registry.getDesktop(0):
            try:
                if app is not None and app.get_process_id() == pid:
                    windows = [w for w in app if w is not None]
                    if windows:
                        return app
            except GLib.Error:
                pass  # an application that went away while being asked
        time.sleep(0.1)
    return None


def extents(accessible):
    e = accessible.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    return e.x, e.y, e.width, e.height


def showing(accessible):
    return accessible.getState().contains(pyatspi.STATE_SHOWING)


def labels_of(accessible):
    names = []
    for relation in accessible.getRelationSet():
        if relation.getRelationType() == pyatspi.RELATION_LABELLED_BY:
            names += [relation.getTarget(i).name for i in range(relation.getNTargets())]
    return names


def action(accessible, name):
    act = accessible.queryAction()
    for i in range(act.nActions):
        if act.getName(i) == name:
            return act.doAction(i)
    raise AssertionError("%s has no action %r" % (accessible.name, name))


def inside(point, place):
    x, y, w, h = place
    return x <= point[0] < x + w and y <= point[1] < y + h


def check_tree(window, controls):
    wx, wy, _, _ = extents(window)
    frame = None
    found = {}
    children = list(window)
    for child in children:
        if child.getRoleName() == "panel":
            frame = child
    if frame is None:
        fail("no frame (panel) among the window's children")
    else:
        children += list(frame)
    for child in children:
        if not showing(child):
            continue
        # A control is the row whose place holds the middle of what the bus says it covers (a check box may
        # cover its box and caption alone); the frame holds the middles of its controls too.
        x, y, w, h = extents(child)
        middle = (x - wx + w // 2, y - wy + h // 2)
        rows = [c for c in controls if c["role"] != "Hidden" and inside(middle, c["place"])]
        rows = [c for c in rows if ROLES[c["role"]] == child.getRoleName()] or rows
        if not rows:
            fail("a %s named %r at %d,%d is in no row of the table" % (child.getRoleName(), child.name, x - wx, y - wy))
            continue
        row = min(rows, key=lambda c: c["place"][2] * c["place"][3])
        if row["control"] in found:
            fail("%s: twice on the bus" % row["control"])
        found[row["control"]] = child
    for row in controls:
        control = row["control"]
        if row["role"] == "Hidden":
            continue
        child = found.get(control)
        if child is None:
            fail("%s: not on the bus" % control)
            continue
        role = child.getRoleName()
        if role != ROLES[row["role"]]:
            fail("%s: role %r, not %r" % (control, role, ROLES[row["role"]]))
        # Qt announces a combo box's chosen item as its name; what the box is, the description says.
        said = child.description if row["role"] == "ComboBox" else child.name
        if said != row["name"]:
            fail("%s: announced as %r, not %r" % (control, said, row["name"]))
        if row["label"] and row["label"] not in labels_of(child):
            fail("%s: labelled by %r, not by %r" % (control, labels_of(child), row["label"]))
    names = [found[c].name for c in ("comFoldaSelect(0)", "comFoldaSelect(1)") if c in found]
    if len(set(names)) != 2:
        fail("the two picker buttons are not told apart: %r" % names)
    return found


events = []
run = {"started": None, "message": None, "ended": None}


def on_event(event):
    role = event.source.getRoleName()
    if run["started"] is None or run["message"] is not None:
        return
    # The event names the object whose name changed, not the name: that is read from the object, as a screen
    # reader reads it, past the name that the bus's client keeps from before.
    if event.type == "object:property-change:accessible-name" and role == "status bar":
        event.source.clear_cache()
        events.append(event.source.name)
    # The run's message box: closed, once the events sent before it have come.
    if event.type == "object:state-changed:showing" and event.detail1 == 1 and role == "alert":
        run["ended"] = time.time()
        run["message"] = event.source
        GLib.timeout_add(500, close_message)


def close_message():
    box = run["message"]
    run["text"] = [o.name for o in pyatspi.findAllDescendants(box, lambda o: o.getRoleName() == "label")]
    ok = next(iter(pyatspi.findAllDescendants(box, lambda o: o.getRoleName() == "push button")), None)
    if ok is not None:
        action(ok, "Press")
    pyatspi.Registry.stop()
    return False


def check_run(found, words, empty_name, target):
    if "lblStatus" not in found:
        return
    action(found["chkSubFolda"], "Toggle")
    run["started"] = time.time()
    action(found["comStart"], "Press")

    # Nothing else asks the window anything while it runs: a question would wait for the window's next turn.
    def too_long():
        fail("no message box within 60 s of Start")
        pyatspi.Registry.stop()
        return False

    GLib.timeout_add(60000, too_long)
    pyatspi.Registry.start()
    if run["message"] is None:
        return
    if words["kMsgCompleted"] not in run["text"]:
        fail("the message box says %r, not %r" % (run["text"], words["kMsgCompleted"]))
    print("status line: %d announcements in %.2f s: %r" % (len(events), run["ended"] - run["started"], events))
    # A name is read when the window next turns to its events, which during a run may already show the next
    # text; the run is long enough that a folder being searched is read.
    if not any(e.startswith(target) and e.endswith(words["kSearchingSuffix"]) for e in events):
        fail("no announcement of a searched folder: %r" % events[:5])
    if not events or events[-1] != empty_name:
        fail("the status line's last announcement is %r, not its empty name %r" % (events[-1:] or None, empty_name))
    # Announced only when the window paints the line, at its turns for events: at most one per interval, and
    # the last paints before the message.
    most = (run["ended"] - run["started"]) / PUMP_INTERVAL_S + 3
    if len(events) > most:
        fail("%d announcements in a run where the line is painted at most %d times" % (len(events), most))


def main():
    table_program, trevik = sys.argv[1], sys.argv[2]
    controls, words = read_table(table_program)
    work = tempfile.mkdtemp(prefix="trevik-screen-reader-")
    try:
        # A copy of the program in a folder of its own, whose list then goes beside it.
        program = os.path.join(work, "trevik")
        shutil.copy(trevik, program)
        target = os.path.join(work, "in") + "/"
        # Enough folders that the run lasts several of the window's turns for events.
        for i in range(20000):
            folder = os.path.join(target, "f%05d" % i)
            os.makedirs(folder)
            open(os.path.join(folder, "a.txt"), "w").close()
        # Listened for before the window starts, as a screen reader that runs already does: the window sends
        # only the events that a listener has asked for.
        pyatspi.Registry.registerEventListener(on_event, "object:property-change:accessible-name",
                                               "object:state-changed:showing")
        # A home of its own: where the program's folder is not the list's (as for root), the list goes to the
        # documents folder, which must not be the user's.
        home = os.path.join(work, "home")
        os.makedirs(home)
        env = dict(os.environ, HOME=home, XDG_CONFIG_HOME=os.path.join(home, ".config"),
                   QT_QPA_PLATFORM="xcb", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
        proc = subprocess.Popen([program, target], cwd=work, env=env)
        try:
            app = find_app(proc.pid)
            if app is None:
                fail("the window did not appear on the accessibility bus")
                return 1
            window = next(w for w in app if w is not None and w.name == words["kWindowTitle"])
            found = check_tree(window, controls)
            empty = next(c["name"] for c in controls if c["control"] == "lblStatus")
            check_run(found, words, empty, target)
        finally:
            proc.kill()
            proc.wait()
    finally:
        shutil.rmtree(work, ignore_errors=True)
    if failures:
        print("%d failures" % len(failures), file=sys.stderr)
        return 1
    print("every control announced as the table has it")
    return 0


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/python3
"""What a screen reader sees of the running Tesmo, read through AT-SPI.

Used by test_accessibility.sh, on the private session bus it started:
  atspi_probe.py tree CAPTION         the whole tree: roles, names, states, actions
  atspi_probe.py press NAME [ACTION]  runs the named action (default "Press") of
                                      the one object called NAME
  atspi_probe.py press-tool NAME      presses the tool button NAME and waits until
                                      the old and the new tool announce the change
  atspi_probe.py press-expect NAME ACTION EVENT SOURCE
                                      runs the action and waits for EVENT (an AT-SPI
                                      event type) from the object named SOURCE
  atspi_probe.py listen EVENT SOURCE  prints "listening", then waits for EVENT from
                                      the object named SOURCE
  atspi_probe.py text NAME KIND       prints the name or description of the object
                                      whose name starts with NAME
  atspi_probe.py focus-walk N         prints "listening", then, as the focus moves,
                                      the name and role of each of the next N
                                      objects that take it, one a line, as a screen
                                      reader hears them
Exits 1 with a message on the first thing that is not as it should be.
"""

import sys
import time

import pyatspi
from gi.repository import GLib

TOOLBAR = ["新規", "開く", "保存", "元に戻す", "切り取り", "コピー", "貼り付け", "回転",
           "左右反転", "上下反転", "purlo soft♪ホームページへアクセスします", "説明書"]
TOOLS = ["ペン", "範囲選択", "直線", "塗りつぶし", "四角形", "塗りつぶし四角形", "楕円",
         "塗りつぶし楕円"]
PALETTE = ["黒", "暗い青", "暗い緑", "暗い水色", "暗い赤", "暗い赤紫", "暗い黄色", "明るい灰色",
           "灰色", "青", "緑", "水色", "赤", "赤紫", "黄色", "白"]
PALETTE_VALUES = ["#000000", "#000080", "#008000", "#008080", "#800000", "#800080", "#808000",
                  "#C0C0C0", "#808080", "#0000FF", "#00FF00", "#00FFFF", "#FF0000", "#FF00FF",
                  "#FFFF00", "#FFFFFF"]
# name, role, description of the other named controls, as at start.
OTHERS = [
    ("左の色: 黒", "image", "#000000"),
    ("右の色: 白", "image", "#FFFFFF"),
    ("背景色: #0063B1", "push button", "#0063B1"),
    ("実サイズの背景: #0063B1", "image", "#0063B1"),
    ("他の色を選ぶ", "push button", ""),
    ("実サイズのアイコン", "image", ""),
    ("キャンバス", "canvas", ""),
]
# Where some controls lie in the window, as the window lays them out.
EXTENTS = {"新規": (0, 16, 48, 48), "説明書": (744, 16, 48, 48), "ペン": (8, 72, 32, 32),
           "パレット 13: 赤": (312 + 24 * 4, 112, 25, 25), "キャンバス": (206, 170, 386, 386)}


def fail(message):
    print("FAIL: " + message, file=sys.stderr)
    sys.exit(1)


def pump(seconds, until=lambda: False):
    """Runs the main loop, so events arrive, for up to `seconds`."""
    context = GLib.MainContext.default()
    end = time.time() + seconds
    while time.time() < end:
        while context.iteration(False):
            pass
        if until():
            return True
        time.sleep(0.02)
    return until()


def application():
    desktop = pyatspi.Registry.getDesktop(0)
    for _ in range(150):
        for app in desktop:
            if app is not None and app.name == "tesmo":
                return app
        time.sleep(0.2)
    fail("no application 'tesmo' on the accessibility bus")


def frame():
    frames = [c for c in application() if c is not None and c.getRoleName() == "frame"]
    if len(frames) != 1:
        fail("%d frames, want 1" % len(frames))
    return frames[0]


def states(obj):
    return {pyatspi.stateToString(s) for s in obj.getState().getStates()}


def actions(obj):
    try:
        a = obj.queryAction()
    except NotImplementedError:
        return []
    return [(a.getName(i), a.getDescription(i)) for i in range(a.nActions)]


def find(parent, name, prefix=False):
    found = [c for c in parent
             if c is not None and (c.name.startswith(name) if prefix else c.name == name)]
    if len(found) != 1:
        fail("%d objects named %r, want 1" % (len(found), name))
    return found[0]


def check_tree(caption):
    win = frame()
    if win.name != caption:
        fail("frame named %r, want %r" % (win.name, caption))
    children = [c for c in win if c is not None]
    named = {}
    for c in children:
        if "showing" in states(c) and not c.name and c.getRoleName() != "filler":
            fail("a shown %s without a name" % c.getRoleName())
        if c.name:
            named.setdefault(c.name, []).append(c)

    def one(name, role):
        objs = named.get(name, [])
        if len(objs) != 1:
            fail("%d objects named %r, want 1" % (len(objs), name))
        obj = objs[0]
        if obj.getRoleName() != role:
            fail("%r has role %r, want %r" % (name, obj.getRoleName(), role))
        if "showing" not in states(obj):
            fail("%r is not showing" % name)
        return obj

    for name in TOOLBAR:
        obj = one(name, "push button")
        if [n for n, _ in actions(obj)] != ["Press", "SetFocus"]:
            fail("toolbar %r has actions %r" % (name, actions(obj)))
        if "checked" in states(obj):
            fail("toolbar %r is checked" % name)
    for i, name in enumerate(TOOLS):
        obj = one(name, "radio button")
        if [n for n, _ in actions(obj)] != ["Press", "SetFocus"]:
            fail("tool %r has actions %r" % (name, actions(obj)))
        if ("checked" in states(obj)) != (i == 0):
            fail("tool %r checked: %s (only the pen is at start)" % (name, "checked" in states(obj)))
    for i, (colour, value) in enumerate(zip(PALETTE, PALETTE_VALUES)):
        name = "パレット %d: %s" % (i + 1, colour)
        obj = one(name, "push button")
        if obj.description != value:
            fail("%r describes itself as %r, want %r" % (name, obj.description, value))
        if [n for n, _ in actions(obj)] != ["Press", "PressRight", "SetFocus"]:
            fail("%r has actions %r" % (name, actions(obj)))
    for name, role, description in OTHERS:
        obj = one(name, role)
        if obj.description != description:
            fail("%r describes itself as %r, want %r" % (name, obj.description, description))
    # On the screen, less the frame's own place (Qt 6.4 gives window-relative
    # extents a wrong size).
    origin = tuple(win.queryComponent().getExtents(pyatspi.DESKTOP_COORDS))[:2]
    for name, want in EXTENTS.items():
        got = tuple(one(name, named[name][0].getRoleName()).queryComponent()
                    .getExtents(pyatspi.DESKTOP_COORDS))
        got = (got[0] - origin[0], got[1] - origin[1], got[2], got[3])
        if got != want:
            fail("%r lies at %r, want %r" % (name, got, want))
    print("ok: %d objects, %d named" % (len(children), len(named)))


def press(name, action="Press"):
    obj = find(frame(), name)
    names = [n for n, _ in actions(obj)]
    if action not in names:
        fail("%r has no action %r (%r)" % (name, action, names))
    if not obj.queryAction().doAction(names.index(action)):
        fail("%r refused %r" % (name, action))


def press_tool(name):
    win = frame()
    tools = {t: find(win, t) for t in TOOLS}
    old = [t for t, obj in tools.items() if "checked" in states(obj)]
    if len(old) != 1:
        fail("checked tools before: %r" % old)
    events = []
    pyatspi.Registry.registerEventListener(
        lambda e: events.append((e.source.name, e.detail1)), "object:state-changed:checked")
    pump(1.0)  # the program learns that someone listens
    press(name)
    want = {(old[0], 0), (name, 1)}
    if not pump(10, lambda: want <= set(events)):
        fail("announced %r, want %r" % (events, sorted(want)))
    for t, obj in tools.items():
        obj.clear_cache()
        if ("checked" in states(obj)) != (t == name):
            fail("after pressing %r, %r checked: %s" % (name, t, "checked" in states(obj)))
    print("ok: %s -> %s, announced %r" % (old[0], name, events))


def listen_for(event, source):
    """Starts listening; returns a test for whether the event has come."""
    seen = []
    pyatspi.Registry.registerEventListener(
        lambda e: seen.append(e.source.name) if e.type == event else None, event)
    pump(1.0)  # the program learns that someone listens
    return lambda: source in seen, seen


def press_expect(name, action, event, source):
    came, seen = listen_for(event, source)
    press(name, action)
    if not pump(10, came):
        fail("pressing %r: no %s from %r (from %r)" % (name, event, source, seen))


def listen(event, source):
    came, seen = listen_for(event, source)
    print("listening", flush=True)
    if not pump(20, came):
        fail("no %s from %r (from %r)" % (event, source, seen))


def focus_walk(count):
    heard = []

    def focused(e):
        if e.detail1 == 1:
            heard.append("%s\t%s" % (e.source.name, e.source.getRoleName()))

    pyatspi.Registry.registerEventListener(focused, "object:state-changed:focused")
    pump(1.0)  # the program learns that someone listens
    print("listening", flush=True)
    if not pump(60, lambda: len(heard) >= count):
        fail("the focus came to %d objects, want %d: %r" % (len(heard), count, heard))
    for line in heard[:count]:
        print(line, flush=True)


def text(name, kind):
    obj = find(frame(), name, prefix=True)
    print(obj.name if kind == "name" else obj.description)


def main(argv):
    if len(argv) >= 3 and argv[1] == "tree":
        check_tree(argv[2])
    elif len(argv) in (3, 4) and argv[1] == "press":
        press(*argv[2:])
    elif len(argv) == 3 and argv[1] == "press-tool":
        press_tool(argv[2])
    elif len(argv) == 6 and argv[1] == "press-expect":
        press_expect(*argv[2:])
    elif len(argv) == 4 and argv[1] == "listen":
        listen(*argv[2:])
    elif len(argv) == 4 and argv[1] == "text":
        text(argv[2], argv[3])
    elif len(argv) == 3 and argv[1] == "focus-walk":
        focus_walk(int(argv[2]))
    else:
        fail("usage: see the head of this file")


if __name__ == "__main__":
    main(sys.argv)

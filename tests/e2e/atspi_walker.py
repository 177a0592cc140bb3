"""Reads one program's accessible tree for a test, as a screen reader reads it: run under the
Python that Debian's python3-pyatspi belongs to, on the buses the environment names.

Questions come one JSON object a line on standard input, answers go to standard output:
  {"op": "tree", "pid": N}                       -> {"tree": node or null}
  {"op": "act", "pid": N, "role": R, "name": S, "action": A}
                                                 -> {"done": bool}
  {"op": "events"}                               -> {"events": [...]}, those heard since the
                                                    last ask
A node is {"role", "name", "description", "states", "actions", "keys", "relations",
"children"}; an object a relation or an event names is {"role", "name", "description"}. The walk
stops at the web engine's documents, whose content is the engine's own.
"""

import json
import sys

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import GLib  # noqa: E402

import pyatspi  # noqa: E402

EVENTS = ("object:children-changed", "object:state-changed",
          "object:property-change:accessible-name")
STOP_ROLES = {pyatspi.ROLE_DOCUMENT_WEB, pyatspi.ROLE_DOCUMENT_FRAME}
MAX_DEPTH = 40

heard = []


def describe(accessible):
    try:
        return {"role": accessible.getRoleName(), "name": accessible.name or "",
                "description": accessible.description or ""}
    except Exception:  # the object went away while its event was on the way
        return {"role": "", "name": ""}


def on_event(event):
    entry = {"type": event.type, "detail1": event.detail1, "source": describe(event.source)}
    if isinstance(event.any_data, pyatspi.Accessible):
        entry["child"] = describe(event.any_data)
    heard.append(entry)


def pump():
    context = GLib.MainContext.default()
    while context.iteration(False):
        pass


def application(pid):
    desktop = pyatspi.Registry.getDesktop(0)
    for index in range(desktop.childCount):
        app = desktop.getChildAtIndex(index)
        if app is not None and app.get_process_id() == pid:
            return app
    return None


def words(text):
    return text.lower().replace("_", " ")


def state_names(accessible):
    return sorted(words(pyatspi.stateToString(s)) for s in accessible.getState().getStates())


def actions_of(accessible):
    try:
        action = accessible.queryAction()
    except NotImplementedError:
        return [], []
    return ([action.getName(i) for i in range(action.nActions)],
            [action.getKeyBinding(i) for i in range(action.nActions)])


def relations_of(accessible):
    relations = {}
    for relation in accessible.getRelationSet():
        kind = words(pyatspi.relationToString(relation.getRelationType()))
        relations[kind] = [describe(relation.getTarget(i)) for i in range(relation.getNTargets())]
    return relations


def children(accessible, depth):
    if accessible.getRole() in STOP_ROLES or depth >= MAX_DEPTH:
        return []
    found = [accessible.getChildAtIndex(i) for i in range(accessible.childCount)]
    return [child for child in found if child is not None]


def node(accessible, depth=0):
    names, keys = actions_of(accessible)
    return dict(describe(accessible), states=state_names(accessible), actions=names, keys=keys,
                relations=relations_of(accessible),
                children=[node(c, depth + 1) for c in children(accessible, depth)])


def find(accessible, role, name, depth=0):
    if accessible.getRoleName() == role and (name is None or accessible.name == name):
        return accessible
    for child in children(accessible, depth):
        found = find(child, role, name, depth + 1)
        if found is not None:
            return found
    return None


def act(question):
    app = application(question["pid"])
    target = find(app, question["role"], question.get("name")) if app is not None else None
    if target is None:
        return {"done": False, "why": "no such object"}
    names, _ = actions_of(target)
    if question["action"] not in names:
        return {"done": False, "why": f"no action {question['action']!r} in {names}"}
    return {"done": bool(target.queryAction().doAction(names.index(question["action"])))}


def answer(question):
    op = question["op"]
    if op == "tree":
        app = application(question["pid"])
        return {"tree": node(app) if app is not None else None}
    if op == "act":
        return act(question)
    if op == "events":
        events = list(heard)
        heard.clear()
        return {"events": events}
    return {"error": f"unknown op {op!r}"}


def main():
    for kind in EVENTS:
        pyatspi.Registry.registerEventListener(on_event, kind)
    print(json.dumps({"ready": True}), flush=True)
    for line in sys.stdin:
        pump()
        try:
            reply = answer(json.loads(line))
        except Exception as error:  # the program under test may go away mid-walk
            reply = {"error": f"{type(error).__name__}: {error}"}
        pump()
        print(json.dumps(reply, ensure_ascii=False), flush=True)


if __name__ == "__main__":
    main()

#!/usr/bin/python3
# Orca as the desktop ships it, for one screen-reader run, kept apart from every other Orca of the
# same user. Orca's own launcher names its process "orca", refuses to start while any other
# process of the user bears that name (a developer's own screen reader, another run's) and, told to
# replace it, kills them all. Here that launcher's own main() runs, with its look for other Orcas
# answering for nothing and its process named by a name no Orca looks for: this run's Orca neither
# refuses to start beside the user's nor is ever seen, stopped or replaced by it. Everything after
# that check is Orca's own start. The arguments are Orca's.
import importlib.machinery
import importlib.util
import sys

LAUNCHER = "/usr/bin/orca"
# Not "orca", nor anything with it in: `pgrep -x orca` and a `pkill orca` alike pass it by. A
# process name holds at most 15 bytes.
NAME = "morvi-sr-test"

loader = importlib.machinery.SourceFileLoader("orca_launcher", LAUNCHER)
launcher = importlib.util.module_from_spec(importlib.util.spec_from_loader(loader.name, loader))
loader.exec_module(launcher)
missing = [name for name in ("main", "otherOrcas", "setProcessName") if not callable(getattr(launcher, name, None))]
if missing:
    sys.exit(f"{LAUNCHER} no longer has {', '.join(missing)}: this run cannot keep its Orca apart from the user's")

name_process = launcher.setProcessName
launcher.setProcessName = lambda _name: name_process(NAME)
# Each run has a display, an accessibility bus and a speech socket of its own: no other Orca
# shares anything with this one that it could take over.
launcher.otherOrcas = lambda: []
sys.argv[0] = LAUNCHER
sys.exit(launcher.main())

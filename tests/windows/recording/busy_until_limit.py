#!/usr/bin/env python3
"""Writes a scenario whose recording reaches [Record] MaxMegabytes = 1 in about 330 frames, then
loads the story with the first file stopped, on standard output.

Before the story load the player locks on to a stranger and answers him, Dutch is greeted and the
stranger greets the player, while 31 peds stand around and turn to new places every frame (each
frame's nearby-peds block and calls differ from the last, about 3 KB of recording a frame). The
recorder stops the first file at the end of frame 336 and the plugin tells so in frame 337, where
the player presses the record key (F11 in the folder's Brimmaloch.ini) before seeing the card,
meaning to stop the recording: the press starts nothing. At frame 420 the game loads the story:
the host starts the script again, and the plugin, still set to record, starts a second file, which
begins with the target and the records from before. Dutch and the stranger are met again at their
next stages.
"""
import json

BUSY_UNTIL = 400
# Tuned to the recording's bytes: the frame after the one whose chunk takes the first file past
# MaxMegabytes. tests/windows/CMakeLists.txt reads it for the frame of the card.
STOP_TOLD = 337
F11 = 122
STORY_LOAD = 420

names = ["Stranger", "Dutch"] + ["Townsman %d" % n for n in range(2, 31)]
peds = {"201": {"name": "Stranger", "model": "A_M_M_ValTownfolk_01", "testE33F98BD": 1},
        "101": {"name": "Dutch", "model": "CS_dutch"}}
for n in range(2, 31):
    peds[str(300 + n)] = {"name": "Townsman %d" % n, "model": "A_M_M_ValTownfolk_01"}

entries = {}


def entry(frame):
    return entries.setdefault(frame, {"frame": frame})


entry(1)["state"] = {"clock": "20:15", "lockOn": "Stranger"}
for frame in range(1, BUSY_UNTIL + 1):
    turn = frame % len(names)
    entry(frame).setdefault("state", {})["nearby"] = names[turn:] + names[:turn]
entry(10)["inputs"] = {"pressed": ["INPUT_INTERACT_LOCKON_POS"]}
entry(20)["state"]["lockOn"] = None
entry(30)["inputs"] = {"events": {"Dutch": ["PlayerGreetedPed"]}}
entry(40)["inputs"] = {"events": {"Stranger": ["PedGreetedPlayer"]}}
entry(STOP_TOLD)["inputs"] = {"keys": [{"key": F11}, {"key": F11, "wasDown": True, "up": True}]}
entry(STORY_LOAD)["restart"] = True
entry(430)["inputs"] = {"events": {"Dutch": ["PlayerGreetedPed"]}}
entry(440)["inputs"] = {"events": {"Stranger": ["PedGreetedPlayer"]}}
entry(450)["inputs"] = {"events": {"Dutch": ["PlayerGreetedPed"]}}

print(json.dumps({"name": "A recording that reaches MaxMegabytes, then a story load",
                  "peds": peds,
                  "frames": [entries[frame] for frame in sorted(entries)],
                  "lastFrame": 460}, indent=1))

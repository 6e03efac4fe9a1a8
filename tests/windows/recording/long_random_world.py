#!/usr/bin/env python3
"""Writes a long random world on standard output, from the seed given as the first argument.

Forty peds with handles spread over the game's range (a ped's entity handle is its own handle)
come and go around the player for 3,000 frames: they greet, are greeted, bump into her and greet
as a group; she locks on to them and aims at them, rides and stops her horse, sprints, and the
game's own speech plays now and then. With recording off at first, the player sets [Record]
Enabled = true in Brimmaloch.ini at frame 1,490 and the game loads the story at STORY_LOAD: the
recording begins there, with the target and the per-ped records of the game before.
"""
import json
import random
import sys

FRAMES = 3000
STORY_LOAD = 1500
EVENTS = ["PlayerGreetedPed", "PedGreetedPlayer", "Bump", "GroupGreet"]
MODELS = ["CS_dutch", "A_M_M_ValTownfolk_01", "A_M_M_valfarmer_01"]

rng = random.Random(int(sys.argv[1]) if len(sys.argv) > 1 else 1)
handles = rng.sample(range(1000, 2**31 - 1), 40)
peds = {str(handle): {"model": rng.choice(MODELS), "human": rng.random() > 0.05,
                      "testE33F98BD": rng.choice([0, 1])} for handle in handles}
frames = []
nearby = []
riding = False
for frame in range(1, FRAMES + 1):
    entry = {"frame": frame}
    state = {}
    inputs = {}
    if frame == 1:
        state["clock"] = "19:40"
    if frame == 1 or rng.random() < 0.02:
        nearby = rng.sample(handles, rng.randint(0, 12))
        state["nearby"] = nearby
    if rng.random() < 0.01:
        state["lockOn"] = rng.choice(nearby) if nearby and rng.random() < 0.7 else None
    if rng.random() < 0.005:
        state["freeAim"] = rng.choice(nearby) if nearby and rng.random() < 0.5 else None
    if rng.random() < 0.004:
        riding = not riding
        state["riding"] = riding
        state["mountSpeed"] = rng.uniform(0, 15) if riding else 0
    if rng.random() < 0.004:
        state["held"] = ["INPUT_HORSE_STOP"] if rng.random() < 0.5 else []
    if rng.random() < 0.003:
        state["ambientSpeech"] = rng.random() < 0.5
    if nearby and rng.random() < 0.03:
        ped = rng.choice(nearby)
        inputs["events"] = {str(ped): [rng.choice(EVENTS)]}
    if rng.random() < 0.01:
        inputs["pressed"] = [rng.choice(["INPUT_HORSE_SPRINT", "INPUT_INTERACT_LOCKON_POS",
                                         "INPUT_INTERACT_LOCKON_ROB"])]
    if frame == STORY_LOAD - 10:
        state["settings"] = "[Record]\nEnabled = true\n"
    if frame == STORY_LOAD:
        entry["restart"] = True
    if state:
        entry["state"] = state
    if inputs:
        entry["inputs"] = inputs
    if len(entry) > 1:
        frames.append(entry)

print(json.dumps({"name": "A long random world, recorded from a story load",
                  "peds": peds, "frames": frames, "lastFrame": FRAMES}, indent=1))

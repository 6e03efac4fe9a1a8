#!/usr/bin/env python3
"""Writes a scenario, on standard output, in which the player saves Brimmaloch.ini as UTF-16 and
presses the reload key.

Sadie answers a greeting of Dutch. The player then saves the file as UTF-16, little-endian, as
editors do without a byte order mark (a scenario's text cannot hold the mark's bytes; the plugin
tells both alike), with [General] Enabled = false in it, and presses the reload key (F10). None of
the file is used: the card says the settings were not reloaded, the log says why, and Sadie, still
on, answers the next greeting.
"""
import json

TEXT = "[General]\r\nEnabled = false\r\nReloadKey = F10\r\n"
UTF16 = "".join(character + "\0" for character in TEXT)
F10 = 121

print(json.dumps({
    "name": "A reload of Brimmaloch.ini saved as UTF-16",
    "peds": {"101": {"name": "Dutch", "model": "CS_dutch"}},
    "frames": [
        {"frame": 1, "state": {"clock": "20:15", "nearby": ["Dutch"]}},
        {"frame": 10, "inputs": {"events": {"Dutch": ["PlayerGreetedPed"]}}},
        {"frame": 25, "state": {"settings": UTF16}},
        {"frame": 30, "inputs": {"keys": [{"key": F10}, {"key": F10, "wasDown": True, "up": True}]}},
        {"frame": 40, "inputs": {"events": {"Dutch": ["PlayerGreetedPed"]}}},
    ],
    "lastFrame": 50,
    "expect": [{"frame": 40, "spoken": ["GREET_DUTCH_BEAVER #2 SADIE_ADLER"]}],
}, indent=1))

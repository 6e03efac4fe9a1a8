#!/usr/bin/env python3
"""Checks scenarios/scenario.schema.json: it is a valid draft-07 schema, every bundled scenario
(and every seed file of the scenario fuzzer that the reader accepts) follows it, and files with
the mistakes the reader refuses do not.

Usage: check_scenario_schema.py SCHEMA SCENARIO...
"""
import copy
import json
import sys

import jsonschema


def broken_variants(scenario):
    """(what is wrong, the scenario with that mistake) for one good scenario."""
    def changed(change):
        broken = copy.deepcopy(scenario)
        change(broken)
        return broken

    first = lambda s: s["frames"][0]
    return [
        ("an unknown top-level field", changed(lambda s: s.update({"frame": []}))),
        ("a misspelt state field",
         changed(lambda s: first(s).setdefault("state", {}).update({"ridng": True}))),
        ("a text for a flag",
         changed(lambda s: first(s).setdefault("state", {}).update({"riding": "yes"}))),
        ("an unknown control",
         changed(lambda s: first(s).setdefault("inputs", {}).update(
             {"pressed": ["INPUT_HORSE_SPRIN"]}))),
        ("an unknown event",
         changed(lambda s: first(s).setdefault("inputs", {}).update(
             {"events": {"101": ["Greeted"]}}))),
        ("frame 0", changed(lambda s: first(s).update({"frame": 0}))),
        ("a bad clock",
         changed(lambda s: first(s).setdefault("state", {}).update({"clock": "25:00"}))),
        ("a forced draw without its value",
         changed(lambda s: first(s).setdefault("inputs", {}).update({"draws": [{"bound": 2}]}))),
        ("an expectation with nothing to expect",
         changed(lambda s: s.update({"expect": [{"frame": 1}]}))),
        ("silent beside spoken",
         changed(lambda s: s.update({"expect": [{"frame": 1, "silent": True, "spoken": []}]}))),
        ("a negative seed", changed(lambda s: s.update({"seed": -1}))),
        ("an unknown ped field", changed(lambda s: s.update({"peds": {"101": {"humn": True}}}))),
        ("a handle with a leading zero", changed(lambda s: s.update({"peds": {"0101": {}}}))),
        ("a spoken line without its variation",
         changed(lambda s: s.update({"expect": [{"frame": 1, "spoken": ["GREET_DUTCH SADIE"]}]}))),
    ]


def main():
    schema_path, scenario_paths = sys.argv[1], sys.argv[2:]
    with open(schema_path, encoding="utf-8") as file:
        schema = json.load(file)
    jsonschema.Draft7Validator.check_schema(schema)
    validator = jsonschema.Draft7Validator(schema)
    failures = []
    for path in scenario_paths:
        with open(path, encoding="utf-8-sig") as file:
            scenario = json.load(file)
        for error in validator.iter_errors(scenario):
            failures.append(f"{path}: {error.json_path}: {error.message}")
        for what, broken in broken_variants(scenario):
            if validator.is_valid(broken):
                failures.append(f"{path} with {what}: the schema accepts it")
    for failure in failures:
        print(failure)
    if not scenario_paths:
        print("no scenarios given")
        return 1
    print(f"{len(scenario_paths)} scenarios follow the schema; broken copies do not")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())

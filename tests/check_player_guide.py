"""Checks that the README's section for players says what the player's guide says.

The guide ships as the README of the release zip; the project README carries the same text under
"For players", its headings one level down. Exits 1 naming the first line that differs.
"""
import sys


def section_for_players(readme):
    lines = readme.splitlines()
    start = lines.index("## For players") + 1
    end = next(i for i in range(start, len(lines)) if lines[i].startswith("## "))
    return lines[start:end]


def main(guide_path, readme_path):
    guide = open(guide_path, encoding="utf-8").read().splitlines()[1:]  # without its title
    guide = ["#" + line if line.startswith("## ") else line for line in guide]
    readme = section_for_players(open(readme_path, encoding="utf-8").read())
    strip = lambda lines: [line for line in lines if line.strip()]
    for number, (want, have) in enumerate(zip(strip(guide), strip(readme)), start=1):
        if want != have:
            print(f"line {number} differs:\n  guide:  {want}\n  README: {have}")
            return 1
    if len(strip(guide)) != len(strip(readme)):
        print("the README's section for players and the guide differ in length")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2]))

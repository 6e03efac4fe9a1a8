#!/usr/bin/env bash
# Sets up, builds the simulator and plays the showcase scenario: a ride, an evening in camp and a
# lock-on encounter, told frame by frame.
set -euo pipefail
cd "$(dirname "$0")/.."
# shellcheck source=scripts/jobs.sh
source scripts/jobs.sh

scripts/setup.sh
cmake --preset dev >/dev/null
cmake --build --preset dev -j "$jobs" --target brimmaloch-sim
build/dev/sim/brimmaloch-sim run scenarios/showcase.json --transcript --seed 1

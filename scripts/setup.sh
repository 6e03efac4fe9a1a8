#!/usr/bin/env bash
# Installs what building, simulating and testing Brimmaloch needs on Debian 12 (or a close
# relative), with apt. Packages already present are left alone; nothing is downloaded otherwise.
set -euo pipefail

packages=(
    cmake ninja-build g++ make
    libgtest-dev libgmock-dev googletest libbenchmark-dev
    nlohmann-json3-dev libcli11-dev
    python3 python3-jsonschema zip unzip
    librsvg2-bin fonts-dejavu-core fontconfig
)
if [[ "${1:-}" == "--all" ]]; then
    # The Windows cross build, Wine for the end-to-end tests, the sanitizers' and fuzzer's clang
    # runtime, and the static analysers.
    packages+=(
        g++-mingw-w64-x86-64-win32 binutils-mingw-w64-x86-64 wine wine64
        clang libclang-rt-14-dev clang-tidy clang-format cppcheck
    )
fi

missing=()
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$package")
    fi
done
if ((${#missing[@]} == 0)); then
    exit 0
fi

if [[ $(id -u) -eq 0 ]]; then
    sudo=()
elif command -v sudo >/dev/null; then
    sudo=(sudo)
else
    echo "Please install these packages (as root): ${missing[*]}" >&2
    exit 1
fi
echo "Installing: ${missing[*]}"
"${sudo[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends \
    "${missing[@]}" >/dev/null

#!/usr/bin/env bash
# The main job: installs the dependencies, builds everything, then makes a fresh emulated
# Windows machine under out/machine and shows what it holds. The setup program itself is
# not part of the build yet.
set -euo pipefail
cd "$(dirname "$0")/.."

bash tools/install-deps.sh
cmake --preset ci
cmake --build --preset ci --parallel "$(nproc)"

root=out/machine
rm -rf "$root"
mkdir -p out
build/ci/platform/provision/pv-machine "$root"
export PV_MACHINE_ROOT=$PWD/$root

echo
echo "== machine profile ($root/machine.json)"
cat "$root/machine.json"
echo
echo "== drive C: ($root/c), two levels"
find "$root/c" -maxdepth 2 | sed "s|^$root/c|C:|" | sort
echo
echo "== registry: HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion"
build/ci/platform/advapi32/pv-reg-export --root "$root" 'HKEY_LOCAL_MACHINE\SOFTWARE\Microsoft\Windows NT\CurrentVersion'

#!/usr/bin/env bash
# The main job: installs the dependencies, builds everything, then runs the setup
# program once it exists. Today only the build foundation and the script core exist.
set -euo pipefail
cd "$(dirname "$0")/.."

bash tools/install-deps.sh
cmake --preset ci
cmake --build --preset ci --parallel "$(nproc)"

echo "Built: the script core (QuickJS) and the test support library."
echo "The setup program is not part of the build yet; there is nothing further to run."

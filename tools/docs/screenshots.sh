#!/usr/bin/env bash
# Regenerates the pictures of the user guide (docs/images/*.png) from the real program:
#
#   tools/docs/screenshots.sh [BUILD_DIR]      (default: $VEK_BUILD_DIR or build)
#
# Needs the targets vek and vek-cli built in BUILD_DIR and the Qt 6 development files (for the small
# picture tool, tools/docs/png_tool.cpp, compiled here on the fly). The worked-example designs are
# made first (tools/docs/examples.sh), then each picture is taken with
#   vek DESIGN.vek --screenshot OUT.png --input-tab N --review-tab N
# on the off-screen platform and cut or scaled down to a 256-colour PNG.
#
# Tab numbers count every tab of a view, shown or not. Input view: 0 Specification, 1 Transformer,
# 2 Semiconductors, 3 Output Filter, 4 Controller Design, 5 Analog (Isolated), 6 Analog
# (Non-Isolated), 7 Digital (Isolated), 8 Digital (Non-Isolated). Review view: 0 Frequency Response,
# 1 Circuit, 2 Coeffs (Infineon), 3 Coeffs (ST), 4 Coeffs (TI), 5 Coeffs (Microchip), 6 Coeffs
# (Normalised), 7 Power Loss Budget, 8 Debug Log, 9 Summary, 10 Spice Simulation.
set -euo pipefail

root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-${VEK_BUILD_DIR:-build}}
[[ $build = /* ]] || build=$root/$build
vek=$build/src/app/vek
[[ -x $vek ]] || { echo "screenshots.sh: $vek not found; build the vek target first" >&2; exit 2; }

"$root/tools/docs/examples.sh" "$build" >/dev/null
examples=$root/docs/examples
images=$root/docs/images
mkdir -p "$images"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# shellcheck disable=SC2046
c++ -std=c++20 -O1 -fPIC -o "$work/png_tool" "$root/tools/docs/png_tool.cpp" $(pkg-config --cflags --libs Qt6Gui)

shot() {  # name design input-tab review-tab [png_tool options...]
  local name=$1 design=$2 input=$3 review=$4
  shift 4
  QT_QPA_PLATFORM=offscreen "$vek" "$examples/$design" --screenshot "$work/$name.png" \
    --input-tab "$input" --review-tab "$review" 2>"$work/$name.log" ||
    { cat "$work/$name.log" >&2; echo "screenshots.sh: $name failed" >&2; exit 1; }
  "$work/png_tool" "$work/$name.png" "$images/$name.png" "$@"
  echo "$images/$name.png"
}

shot main-window              buck-12v-3v3.vek            0 0 --width 1000
shot buck-output-filter       buck-12v-3v3.vek            3 0 --width 1000
shot buck-controller-design   buck-12v-3v3.vek            4 1 --width 1000
shot buck-error-amplifier     buck-12v-3v3.vek            6 0 --width 1000
shot buck-loss-budget         buck-12v-3v3.vek            2 7 --width 1000
shot forward-transformer      forward-48v-5v.vek          1 0 --width 1000
shot forward-analog-isolated  forward-48v-5v.vek          5 9 --width 1000
shot flyback-controller       flyback-48v-12v.vek         4 0 --width 1000
shot boost-first-try          boost-12v-24v-first-try.vek 0 0 --width 1000
shot boost-output-capacitor   boost-12v-24v.vek           3 0 --width 1000
shot digital-page             buck-12v-3v3-digital.vek    8 4 --width 1000
shot digital-normalised       buck-12v-3v3-digital.vek    4 6 --width 1000
shot spice-page               buck-12v-3v3.vek            0 10 --width 1000

#!/bin/bash
# soak.sh -- the long runs, part by part (`make soak`): each part is a script of its own here.
# Usage: soak.sh BUILD-DIR   (a Release tree)
set -euo pipefail

build=$1
here=$(dirname "$0")
echo "== renderer: 5,000 and 100,000 frames at 1600 x 1200 with 10000 particles"
"$here/render_soak.sh" "$build/tools/render/cinderwick-render" 5000 100000
echo "== live program: 30 minutes under Xvfb, played with, what it holds sampled every 10 s"
"$here/live_soak.sh" "$build/app/cinderwick" "${LIVE_SOAK_SECONDS:-1800}" "$build/soak/live"

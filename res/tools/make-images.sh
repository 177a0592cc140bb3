#!/bin/sh
# Redraws the pictures in res/images/ from DrawImages.cpp. Needs g++, cairo's development
# files and ImageMagick's convert (for the animated GIF).
set -eu

here=$(cd "$(dirname "$0")" && pwd)
images="$here/../images"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

g++ -std=c++20 -O2 -Wall -Wextra -o "$work/DrawImages" "$here/DrawImages.cpp" \
    $(pkg-config --cflags --libs cairo)
mkdir "$work/out"
"$work/DrawImages" "$work/out"

# Sixteen frames of a tenth of a second each, repeated for ever; each frame replaces the last.
convert -delay 10 -loop 0 -dispose Background "$work"/out/busy-*.png "$work/out/busy.gif"
rm "$work"/out/busy-*.png

cp "$work"/out/* "$images/"
echo "Pictures written to $images"

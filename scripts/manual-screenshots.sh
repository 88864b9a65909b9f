#!/usr/bin/env bash
# Takes the manual's pictures anew with the program itself, on a fresh demo
# database, so that they follow the program:
#   scripts/manual-screenshots.sh [BUILD_DIR]     (default: build)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
images=$root/docs/manual/images
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=offscreen
mkdir -p "$images"
cd "$work"
# A database named relative to the working folder, so that no folder of this
# machine shows in the pictures.
db=sqlite:vindra.db
"$build/bin/vindra" init --database "$db" --demo >/dev/null
newest=$("$build/bin/vindra" sheets --database "$db" | sed -n 2p | cut -d, -f1 | tr -d '"')
"$build/bin/vindra" --database "$db" --screenshot "$images/prozor.png" --size 1280x800 >/dev/null
"$build/bin/vindra" --database "$db" --screenshot "$images/zakljucnica.png" --size 1280x800 --open "$newest" >/dev/null
"$build/bin/vindra" print "$newest" --database "$db" --pdf "$work/sheet.pdf" >/dev/null
pdftoppm -png -r 60 -f 1 -l 1 -singlefile "$work/sheet.pdf" "$images/stampa-zakljucnica"
echo "Slike uputstva: $(ls "$images" | tr '\n' ' ')"

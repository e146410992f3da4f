#!/usr/bin/env bash
# Remakes the QR fixtures of the decoder's tests with qrencode and
# ImageMagick. Run from anywhere; the PNGs land beside this script.
set -euo pipefail
cd "$(dirname "$0")"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

code() {  # out, payload file, extra qrencode options...
    local out=$1 payload=$2
    shift 2
    qrencode -8 -s 4 -m 4 -o "$out" "$@" <"$payload"
}
text() { printf '%s' "$2" >"$tmp/$1.txt"; echo "$tmp/$1.txt"; }

code "$tmp/first.png" "$(text first 'first code')"
code "$tmp/second.png" "$(text second 'https://example.com/second')"
code "$tmp/padded.png" "$(text padded $'  padded \n')"
code "$tmp/blank.png" "$(text blank $'   \n ')"
printf 'caf\xe9' >"$tmp/latin1.txt"
code "$tmp/latin1.png" "$tmp/latin1.txt"
code "$tmp/utf8.png" "$(text utf8 'café')"

convert "$tmp/first.png" "$tmp/second.png" +append +repage PNG24:qr_two.png
convert "$tmp/first.png" "$tmp/padded.png" "$tmp/first.png" +append +repage PNG24:qr_duplicate.png
convert "$tmp/blank.png" +repage PNG24:qr_blank.png
convert "$tmp/latin1.png" "$tmp/utf8.png" +append +repage PNG24:qr_latin1.png
# The first code with its top-left finder pattern painted over.
convert "$tmp/first.png" -fill white -draw 'rectangle 16,16 44,44' "$tmp/damaged.png"
convert "$tmp/damaged.png" "$tmp/second.png" +append +repage PNG24:qr_damaged.png

# 4,096 and 4,097 bytes do not fit one symbol: two symbols of a
# structured-append group, which the detector joins into one payload.
for n in 4096 4097; do
    head -c "$n" /dev/zero | tr '\0' 'a' >"$tmp/long$n.txt"
    qrencode -8 -S -v 40 -l L -s 2 -m 4 -o "$tmp/long$n.png" <"$tmp/long$n.txt"
    convert "$tmp"/long$n-*.png +append +repage PNG24:qr_$n.png
done


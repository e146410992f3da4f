#!/usr/bin/env bash
# Remakes the text fixtures of the Tesseract tests: lines rendered with
# ImageMagick (DejaVu Sans; Nanum Gothic for Korean, which DejaVu Sans has
# no glyphs for) and the word boxes Debian's tesseract command reads from
# them, as its tsv output.
set -euo pipefail
cd "$(dirname "$0")"

render() {  # out, font, line 1, line 2
    convert -size 1000x170 xc:white -font "$2" -pointsize 30 -fill black \
        -annotate +24+60 "$3" -annotate +24+130 "$4" PNG24:"$1.png"
    tesseract "$1.png" - -l "$5" --oem 1 tsv 2>/dev/null >"$1.tsv"
}
render ocr_english DejaVu-Sans 'The quick brown fox jumps' 'over the lazy dog in 2026' eng
render ocr_korean NanumGothic '다람쥐 헌 쳇바퀴에 타고파' '키스의 고유조건은 입술끼리' kor

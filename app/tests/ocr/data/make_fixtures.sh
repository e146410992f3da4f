#!/usr/bin/env bash
# Remakes the text fixture of the recognition tests under Wine: a window-like
# white image with a line of prose, an e-mail address and a card number,
# rendered with ImageMagick in DejaVu Sans.
set -euo pipefail
cd "$(dirname "$0")"
convert -size 860x200 xc:white -font DejaVu-Sans -pointsize 26 -fill black \
    -annotate +24+50 'Invoice sent to billing team' \
    -annotate +24+110 'Contact: jane.doe@example.com' \
    -annotate +24+170 'Card: 4111 1111 1111 1111' PNG24:sensitive_text.png

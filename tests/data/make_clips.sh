#!/bin/sh
# Makes the clips in this folder with FFmpeg.
set -eu
cd "$(dirname "$0")"

# A sweep with bursts of noise, which has the encoder use short windows, TNS, noise substitution and both kinds of
# joint stereo.
aac() {
    sweep='sin(900*t*(1+t))'
    ffmpeg -v error -y -f lavfi -i "aevalsrc=.4*$sweep+(random(0)-.5)*lt(mod(t\,.15)\,.02)|.3*$sweep+.1*random(1):d=0.4" \
        -bitexact -c:a aac "$@"
}
aac -profile:a aac_main -b:a 64k aac_main.aac
aac -profile:a aac_ltp -strict experimental -ar 22050 -b:a 48k aac_ltp.aac
aac -af aformat=channel_layouts=6.1 -ar 7350 aac_61.aac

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

# usage: clip NAME SECONDS CODEC_OPTIONS...
# A small moving picture and a tone, of which the options say how they are coded.
clip() {
    name=$1 seconds=$2
    shift 2
    ffmpeg -v error -y -f lavfi -i "testsrc=size=64x48:rate=25:duration=$seconds" \
        -f lavfi -i "sine=440:sample_rate=48000:duration=$seconds" -pix_fmt yuv420p -threads 1 -g 6 -bitexact "$@" "$name"
}
clip mpeg2_mp2.ts 1 -c:v mpeg2video -bf 2 -c:a mp2 -b:a 48k
clip mpeg2_mp2.mpg 1 -c:v mpeg2video -bf 2 -c:a mp2 -b:a 48k -f vob
clip mpeg1_mp2.mpg 0.8 -c:v mpeg1video -bf 2 -c:a mp2 -b:a 48k -f mpeg
clip mpeg2_ac3.vob 0.8 -c:v mpeg2video -bf 2 -c:a ac3 -b:a 48k -f dvd
clip mpeg2.m2v 0.8 -c:v mpeg2video -bf 2 -an
clip layer3.mp3 0.4 -vn -c:a libmp3lame -b:a 32k
clip h264_aac.ts 0.8 -c:v libx264 -bf 2 -x264-params b-adapt=0 -c:a aac -b:a 32k
clip h264.h264 0.8 -c:v libx264 -bf 2 -x264-params b-adapt=0:slices=2 -an
clip hevc_eac3.ts 0.8 -c:v libx265 -x265-params log-level=none:info=0:open-gop=0:bframes=2 -c:a eac3 -b:a 32k
clip mpeg4_latm.ts 0.8 -c:v mpeg4 -bf 2 -c:a aac -b:a 32k -mpegts_flags latm
clip h263.h263 0.4 -c:v h263 -s 128x96 -r 30000/1001 -q:v 20 -an
clip dts.m2ts 0.1 -vn -c:a dca -strict experimental -b:a 384k -mpegts_m2ts_mode 1
clip dts_pairs.m2ts 0.1 -vn -c:a dca -strict experimental -b:a 384k -mpegts_m2ts_mode 1 -pes_payload_size 1024
clip lpcm.m2ts 0.03 -vn -c:a pcm_bluray -ac 2 -mpegts_m2ts_mode 1
clip aes3.ts 0.05 -vn -c:a s302m -strict experimental -ac 2 -sample_fmt s16

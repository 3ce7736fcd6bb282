// The smallest host: it proves that the installed headers and library are found.
#include <kv_demux/mp2demux.h>
#include <stdio.h>

int main(void) {
    char version[16] = {0};
    if (mp2DemuxGetAPIExt(KV_API_EXT_INFO)(KV_API_INFO_VERSION, version) != 0) return 1;
    printf("kv_demux_mp2 %s\n", version);
    return 0;
}

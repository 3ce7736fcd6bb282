/*
 * Hands out extension functions by number. The one id it knows yields a query function that writes
 * the revision, version or platform into the caller's buffer and returns 0, or 1 for a null buffer
 * or an unknown id.
 */
#include <cstring>
#include <string_view>

#include "kv_demux/mp2demux.h"

namespace engine {
namespace {

constexpr uint32_t kRevision = 1;
constexpr std::string_view kVersion = "13.2.0.11958";
constexpr std::string_view kPlatform = "KVPLATFORM_X64";

int32_t get_api_ext_info(uint32_t id, void* output) {
    if (!output) return 1;
    switch (id) {
        case KV_API_INFO_REVISION: std::memcpy(output, &kRevision, sizeof kRevision); return 0;
        // Writes 12 characters and no terminating zero; the platform below takes 14.
        case KV_API_INFO_VERSION: kVersion.copy(static_cast<char*>(output), kVersion.size()); return 0;
        case KV_API_INFO_PLATFORM: kPlatform.copy(static_cast<char*>(output), kPlatform.size()); return 0;
        default: return 1;
    }
}

}  // namespace
}  // namespace engine

// The linker exports this function as mpegDemuxGetAPIExt too; see cmake/Exports.cmake.
kv_api_info_function mp2DemuxGetAPIExt(int32_t id) {
    return id == KV_API_EXT_INFO ? engine::get_api_ext_info : nullptr;
}

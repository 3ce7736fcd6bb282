/// @file
/// Decryption of scrambled transport-stream payloads; see mp2dmux_aux_callbacks_struct::decryptor_provider.
#pragma once

#include <stdint.h>

#include "kv_demux/export.h"

#ifdef __cplusplus
extern "C" {
#endif

/// The only mode: AES-128 in CBC over a payload's whole blocks, starting from `iv` in every packet.
#define KV_DECRYPT_MODE_AES128_CBC 0u
/// The only termination: the bytes after the last whole block are XORed with the encryption of that ciphertext block
/// XOR `iv2`, or with the encryption of `iv2` alone in a payload shorter than one block.
#define KV_DECRYPT_TERMINATION_RESIDUAL 0u

#pragma pack(push, 1)

/// A decryptor: the host's own, or one made by mp2DemuxCreateStaticTSDecryptor. The host owns it either way.
typedef struct ts_decryptor_struct {
    /// The first argument of `decrypt`.
    void* context;
    /// Decrypts the payload of one packet, at most 184 bytes, in place.
    void (*decrypt)(void* context, uint8_t* data, uint32_t length);
} ts_decryptor_struct;
KV_DEMUX_ASSERT_SIZE(ts_decryptor_struct, 16);

#pragma pack(pop)

/// Makes a decryptor that uses one key and one pair of initialisation vectors, of 16 bytes each, for every packet.
/// They are copied. It serves one thread at a time, and leaves a payload of more than 184 bytes as it is.
///
/// Returns null, without a message, for another mode, termination or length, for a null key or vector, when memory
/// runs out, and on Windows when OpenSSL's libcrypto cannot be loaded.
KV_DEMUX_API ts_decryptor_struct* mp2DemuxCreateStaticTSDecryptor(uint32_t mode, uint32_t termination,
                                                                  const uint8_t* key, uint32_t key_length,
                                                                  const uint8_t* iv, uint32_t iv_length,
                                                                  const uint8_t* iv2, uint32_t iv2_length);

/// Destroys what mp2DemuxCreateStaticTSDecryptor made, once every instance that was given it is closed. Accepts null.
KV_DEMUX_API void mp2DemuxDestroyStaticTSDecryptor(ts_decryptor_struct* decryptor);

#ifdef __cplusplus
}
#endif

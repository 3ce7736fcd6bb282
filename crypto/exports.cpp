/*
 * Offers the transport stream decryptor through a C interface. Creation makes one heap object that
 * is both the record handed to the host, a context pointer and a function, and the decryptor that
 * the context points to. The host passes the context back on each call, and destruction frees both
 * parts together. Standard exceptions are caught here, so that they do not unwind into a C caller.
 */
#include <exception>
#include <memory>

#include "crypto/static_ts_decryptor.h"
#include "kv_demux/decryptor.h"

namespace {

using Korvane::Cryptography::StaticTSDecryptor;

void ts_decryptor_decrypt(void* context, uint8_t* data, uint32_t length) {
    if (!context || !data) return;
    try {
        static_cast<StaticTSDecryptor*>(context)->Decrypt({data, length});
    } catch (const std::exception&) {
        // The caller takes no result; the payload stays as it is.
    }
}

/// The record that the host holds, together with the decryptor that it points to.
struct DecryptorHandle : ts_decryptor_struct {
    // The base stores the address of `decryptor` before that member is constructed, which is
    // allowed as long as nothing is read through it yet.
    DecryptorHandle(uint32_t mode, uint32_t termination)
        : ts_decryptor_struct{&decryptor, ts_decryptor_decrypt}, decryptor(mode, termination) {}

    StaticTSDecryptor decryptor;
};

}  // namespace

ts_decryptor_struct* mp2DemuxCreateStaticTSDecryptor(uint32_t mode, uint32_t termination, const uint8_t* key,
                                                     uint32_t key_length, const uint8_t* iv, uint32_t iv_length,
                                                     const uint8_t* iv2, uint32_t iv2_length) {
    if (!key || !iv || !iv2) return nullptr;
    try {
        auto handle = std::make_unique<DecryptorHandle>(mode, termination);
        // Throws on a wrong key or IV size; the unique_ptr then frees the handle and the caller
        // gets null.
        handle->decryptor.Init({key, key_length}, {iv, iv_length}, {iv2, iv2_length});
        return handle.release();
    } catch (const std::exception&) {
        return nullptr;
    }
}

void mp2DemuxDestroyStaticTSDecryptor(ts_decryptor_struct* decryptor) {
    // The cast leads back to the whole handle, so the decryptor is destroyed with the record. Null
    // does nothing.
    delete static_cast<DecryptorHandle*>(decryptor);
}

# Provides the target OpenSSL::Crypto.

option(KV_DEMUX_DELAY_LIBCRYPTO "Cross-build with the build machine's OpenSSL headers, and load the DLL on first use" OFF)

if(NOT KV_DEMUX_DELAY_LIBCRYPTO)
    find_package(OpenSSL REQUIRED COMPONENTS Crypto)
    return()
endif()

# Debian has no libcrypto for MinGW. The few functions that the library calls are declared alike on every system, so
# the build machine's headers serve, and dlltool makes an import library from a list of names.
set(libcrypto_dll libcrypto-3-x64.dll)
set(libcrypto_dir ${PROJECT_BINARY_DIR}/libcrypto)

# Copied, so that the build machine's C library stays off the include path.
file(GLOB libcrypto_headers /usr/include/openssl/*.h /usr/include/${CMAKE_HOST_SYSTEM_PROCESSOR}-linux-gnu/openssl/*.h)
if(NOT libcrypto_headers)
    message(FATAL_ERROR "OpenSSL's headers were not found; install libssl-dev.")
endif()
file(COPY ${libcrypto_headers} DESTINATION ${libcrypto_dir}/openssl)

add_custom_command(OUTPUT ${libcrypto_dir}/libcrypto.a
                   COMMAND ${CMAKE_DLLTOOL} --input-def ${CMAKE_CURRENT_LIST_DIR}/libcrypto.def --dllname ${libcrypto_dll}
                           --output-delaylib libcrypto.a
                   DEPENDS ${CMAKE_CURRENT_LIST_DIR}/libcrypto.def
                   WORKING_DIRECTORY ${libcrypto_dir})
add_custom_target(libcrypto_imports DEPENDS ${libcrypto_dir}/libcrypto.a)

add_library(OpenSSL::Crypto STATIC IMPORTED)
add_dependencies(OpenSSL::Crypto libcrypto_imports)
set_target_properties(OpenSSL::Crypto PROPERTIES IMPORTED_LOCATION ${libcrypto_dir}/libcrypto.a)
target_include_directories(OpenSSL::Crypto INTERFACE ${libcrypto_dir})
target_compile_definitions(OpenSSL::Crypto INTERFACE KV_DEMUX_DELAYED_LIBCRYPTO="${libcrypto_dll}")

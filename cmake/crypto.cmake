# OpenSSL's libcrypto for the digests (the history's SHA-256 of pixel rows,
# the Windows Runtime's SHA-1 interface ids): Debian's natively, the static
# MinGW build of scripts/build-deps.sh for Windows. Included by each library
# that hashes; the target is made once.
include_guard(GLOBAL)
find_path(MV_OPENSSL_INCLUDE_DIR openssl/evp.h REQUIRED)
find_library(MV_LIBCRYPTO NAMES crypto libcrypto REQUIRED)

add_library(mv_crypto INTERFACE)
target_include_directories(mv_crypto SYSTEM INTERFACE ${MV_OPENSSL_INCLUDE_DIR})
target_link_libraries(mv_crypto INTERFACE ${MV_LIBCRYPTO})
if(WIN32)
    # What the static libcrypto needs of the system.
    target_link_libraries(mv_crypto INTERFACE ws2_32 crypt32 bcrypt advapi32 user32)
endif()
add_library(mv::crypto ALIAS mv_crypto)

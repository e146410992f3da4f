# The SHA-256 of OpenSSL's libcrypto (with its SHA extensions code) for the
# capture library's pixel digests: the static library and its headers only.
# The newest Debian revision of 3.0 does not download from the archive, so
# the recipe pins one that does.
SOURCE_PACKAGE=openssl
SOURCE_VERSION=3.0.20-1~deb12u2
build_recipe() {
    CC=gcc-posix ./Configure mingw64 --cross-compile-prefix="$TRIPLET-" \
        --prefix="$PREFIX" --libdir=lib no-shared no-module no-tests \
        no-engine no-legacy no-dso no-ui-console >configure.log
    make -j "$JOBS" build_generated
    make -j "$JOBS" libcrypto.a
    mkdir -p "$PREFIX/include" "$PREFIX/lib"
    cp -r include/openssl "$PREFIX/include/"
    install -m644 libcrypto.a "$PREFIX/lib/"
}

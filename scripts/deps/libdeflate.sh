# Fast DEFLATE for the PNG encoder (Debian's 1.14 builds with its Makefile).
SOURCE_PACKAGE=libdeflate
build_recipe() {
    make -j "$JOBS" CC="$TRIPLET-gcc-posix" AR="$TRIPLET-ar" CFLAGS="-O2" libdeflatestatic.lib
    mkdir -p "$PREFIX/include" "$PREFIX/lib"
    install -m644 libdeflate.h "$PREFIX/include/"
    install -m644 libdeflatestatic.lib "$PREFIX/lib/libdeflate.a"
}

# PNG decoder for outside PNG files (Debian's 0.7.3): one C file over zlib,
# which MinGW has from libz-mingw-w64-dev.
SOURCE_PACKAGE=libspng
build_recipe() {
    "$TRIPLET-gcc-posix" -O2 -DSPNG_STATIC -c spng/spng.c -o spng.o
    "$TRIPLET-ar" rcs libspng.a spng.o
    mkdir -p "$PREFIX/include" "$PREFIX/lib"
    install -m644 spng/spng.h "$PREFIX/include/"
    install -m644 libspng.a "$PREFIX/lib/libspng.a"
}

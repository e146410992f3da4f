# ISA-L (its igzip deflate is the PNG encoder's) as a static library. The
# MinGW build assembles with yasm, which configure picks (it refuses nasm
# for this target), and needs autoconf, automake and libtool.
SOURCE_PACKAGE=libisal
build_recipe() {
    ./autogen.sh
    ./configure --host="$TRIPLET" --prefix="$PREFIX" --disable-shared --enable-static \
        CC="$TRIPLET-gcc-posix" CFLAGS="-O2"
    make -j "$JOBS" libisal.la
    make install-libLTLIBRARIES install-pkgincludeHEADERS
}

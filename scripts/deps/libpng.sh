# PNG reading and writing for Leptonica (Debian's libpng1.6 over MinGW's zlib
# from libz-mingw-w64-dev). Pinned: the newest revision, +deb12u6, is listed
# but does not download.
SOURCE_PACKAGE=libpng1.6
SOURCE_VERSION=1.6.39-2+deb12u5
build_recipe() {
    ./configure --host="$TRIPLET" --prefix="$PREFIX" --disable-shared --enable-static \
        CC="$TRIPLET-gcc-posix" CFLAGS="-O2"
    make -j "$JOBS"
    make install
    # The unversioned names that Leptonica's CMake looks for.
    ln -sf libpng16.a "$PREFIX/lib/libpng.a"
    ln -sf libpng16/png.h "$PREFIX/include/png.h"
    ln -sf libpng16/pngconf.h "$PREFIX/include/pngconf.h"
    ln -sf libpng16/pnglibconf.h "$PREFIX/include/pnglibconf.h"
}

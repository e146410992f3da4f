# Image library under Tesseract (Debian's leptonlib), with only zlib (MinGW's,
# from libz-mingw-w64-dev) and libpng (the libpng recipe). SW_BUILD off: it
# would otherwise fetch its own dependencies through a package manager. The
# host's pkg-config is kept out, so that no Linux library is picked up.
SOURCE_PACKAGE=leptonlib
build_recipe() {
    local png
    png=$("$BUILD_DEPS" libpng)
    cmake -S . -B build -G Ninja -DCMAKE_TOOLCHAIN_FILE="$TOOLCHAIN" \
        -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$PREFIX" \
        -DCMAKE_PREFIX_PATH="$png" -DCMAKE_FIND_ROOT_PATH="$png;/usr/$TRIPLET" \
        -DBUILD_SHARED_LIBS=OFF -DBUILD_PROG=OFF -DSW_BUILD=OFF -DSYM_LINK=OFF \
        -DCMAKE_DISABLE_FIND_PACKAGE_PkgConfig=ON -DCMAKE_DISABLE_FIND_PACKAGE_GIF=ON \
        -DCMAKE_DISABLE_FIND_PACKAGE_JPEG=ON -DCMAKE_DISABLE_FIND_PACKAGE_TIFF=ON \
        -DPNG_LIBRARY="$png/lib/libpng16.a" -DPNG_PNG_INCLUDE_DIR="$png/include"
    grep -q 'PNG_FOUND:INTERNAL=TRUE\|HAVE_LIBPNG' build/CMakeCache.txt build/src/config_auto.h 2>/dev/null ||
        { echo "leptonica: libpng not found" >&2; exit 1; }
    cmake --build build -j "$JOBS"
    cmake --install build
}

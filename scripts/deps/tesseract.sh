# Text recognition (Debian's tesseract) over the leptonica recipe. Only the
# LSTM engine is built: Debian's language data are the "fast" LSTM models.
# SW_BUILD off (it would fetch through a package manager); -march=native off,
# since the library picks its SIMD code at run time; no training tools,
# graphics, OpenMP, curl or libarchive. MinGW names the socket library
# ws2_32, and this file system is case-sensitive.
SOURCE_PACKAGE=tesseract
build_recipe() {
    local lept png
    png=$("$BUILD_DEPS" libpng)
    lept=$("$BUILD_DEPS" leptonica)
    sed -i 's/\bWs2_32\b/ws2_32/g' CMakeLists.txt
    cmake -S . -B build -G Ninja -DCMAKE_TOOLCHAIN_FILE="$TOOLCHAIN" \
        -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$PREFIX" \
        -DCMAKE_PREFIX_PATH="$lept;$png" -DCMAKE_FIND_ROOT_PATH="$lept;$png;/usr/$TRIPLET" \
        -DLeptonica_DIR="$lept/lib/cmake/leptonica" \
        -DBUILD_SHARED_LIBS=OFF -DSW_BUILD=OFF -DCOMPILER_SUPPORTS_MARCH_NATIVE=OFF \
        -DDISABLED_LEGACY_ENGINE=ON -DBUILD_TRAINING_TOOLS=OFF -DBUILD_TESTS=OFF \
        -DGRAPHICS_DISABLED=ON -DOPENMP_BUILD=OFF -DDISABLE_CURL=ON -DDISABLE_ARCHIVE=ON \
        -DENABLE_LTO=OFF -DINSTALL_CONFIGS=ON -DCMAKE_DISABLE_FIND_PACKAGE_PkgConfig=ON \
        -DCMAKE_DISABLE_FIND_PACKAGE_TIFF=ON -DCMAKE_DISABLE_FIND_PACKAGE_OpenMP=ON
    cmake --build build -j "$JOBS" --target libtesseract
    cmake --install build || {
        # The command-line program is not needed; install what the library needs.
        mkdir -p "$PREFIX/lib" "$PREFIX/include/tesseract"
        cp build/*.a "$PREFIX/lib/"
        cp include/tesseract/*.h build/include/tesseract/*.h "$PREFIX/include/tesseract/"
    }
}

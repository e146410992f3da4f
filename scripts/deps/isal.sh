# ISA-L (its igzip deflate is the PNG encoder's) as a static library. The
# MinGW build assembles with yasm, which configure picks (it refuses nasm
# for this target), and needs autoconf, automake and libtool.
SOURCE_PACKAGE=libisal
build_recipe() {
    # The Windows prologue of the deflate encoders saves xmm6..xmm15 eight
    # bytes apart into 16-byte slots, so on return the caller's registers
    # xmm6..xmm14 (callee-saved on Windows) hold half of the next one.
    sed -i 's/\(xmm_save_mem_offset + [0-9]\)\*8\]/\1*16]/' \
        igzip/encode_df_04.asm igzip/encode_df_06.asm
    ./autogen.sh
    ./configure --host="$TRIPLET" --prefix="$PREFIX" --disable-shared --enable-static \
        CC="$TRIPLET-gcc-posix" CFLAGS="-O2"
    make -j "$JOBS" libisal.la
    make install-libLTLIBRARIES install-pkgincludeHEADERS
}

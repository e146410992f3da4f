# QR decoding (Debian's zbar) as a static library: no video, X, GTK, Qt,
# Python, Java, D-Bus or ImageMagick. Its QR text step includes <iconv.h>,
# which MinGW lacks; the caller turns on ZBar's binary option and keeps the
# raw payload bytes, so a pass-through iconv (bytes copied as they are) is
# all that step needs. autoreconf needs autopoint and gettext.
SOURCE_PACKAGE=zbar
build_recipe() {
    mkdir -p shim
    cat >shim/iconv.h <<'H'
#pragma once
/* Pass-through iconv: copies bytes unchanged, whatever the encodings. */
#include <stddef.h>
#include <string.h>
typedef void *iconv_t;
static inline iconv_t iconv_open(const char *to, const char *from) {
    (void)to; (void)from;
    return (iconv_t)1;
}
static inline size_t iconv(iconv_t cd, char **in, size_t *inleft, char **out, size_t *outleft) {
    (void)cd;
    if (!in || !*in) return 0;
    if (*inleft > *outleft) return (size_t)-1;
    memcpy(*out, *in, *inleft);
    *out += *inleft; *outleft -= *inleft;
    *in += *inleft; *inleft = 0;
    return 0;
}
static inline int iconv_close(iconv_t cd) { (void)cd; return 0; }
H
    autoreconf -fi
    ./configure --host="$TRIPLET" --prefix="$PREFIX" --disable-shared --enable-static \
        --disable-video --without-x --without-xshm --without-xv --without-jpeg \
        --without-python --without-gtk --without-qt --without-imagemagick \
        --without-graphicsmagick --without-java --without-dbus --disable-doc \
        --enable-codes=qrcode \
        CC="$TRIPLET-gcc-posix" CXX="$TRIPLET-g++-posix" CFLAGS="-O2" CPPFLAGS="-I$PWD/shim" \
        am_cv_func_iconv=yes am_cv_lib_iconv=no
    make -j "$JOBS" -C zbar libzbar.la
    mkdir -p "$PREFIX/include/zbar" "$PREFIX/lib"
    # zbar.h includes its C++ wrappers when read as C++.
    install -m644 include/zbar.h "$PREFIX/include/"
    install -m644 include/zbar/*.h "$PREFIX/include/zbar/"
    install -m644 zbar/.libs/libzbar.a "$PREFIX/lib/libzbar.a"
}

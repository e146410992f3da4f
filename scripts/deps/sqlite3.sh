# SQLite for the capture library: the amalgamation, generated from Debian's
# source tree (its generator needs a native build and tclsh), then compiled
# as one file with threads on, the FTS5 full-text index (the history search
# uses its trigram tokenizer) and extension loading left out.
SOURCE_PACKAGE=sqlite3
build_recipe() {
    mkdir -p amalgamation
    (cd amalgamation && ../configure --disable-shared --disable-tcl >configure.log && make sqlite3.c)
    "$TRIPLET-gcc-posix" -O2 -DSQLITE_THREADSAFE=1 -DSQLITE_OMIT_LOAD_EXTENSION=1 \
        -DSQLITE_ENABLE_FTS5=1 -DSQLITE_DQS=0 -c amalgamation/sqlite3.c -o sqlite3.o
    "$TRIPLET-ar" rcs libsqlite3.a sqlite3.o
    mkdir -p "$PREFIX/include" "$PREFIX/lib"
    install -m644 amalgamation/sqlite3.h amalgamation/sqlite3ext.h "$PREFIX/include/"
    install -m644 libsqlite3.a "$PREFIX/lib/"
}

# HTTP/1.1 server for the loopback page host (Debian's 0.11.4), used as the
# single header it is upstream; Debian's binary package is the split,
# OpenSSL-linked form, so both trees take the header from here.
SOURCE_PACKAGE=cpp-httplib
build_recipe() {
    grep -q 'inline bool Server::listen_internal' httplib.h
    mkdir -p "$PREFIX/include"
    install -m644 httplib.h "$PREFIX/include/"
    install -m644 LICENSE "$PREFIX/include/httplib.LICENSE"
}

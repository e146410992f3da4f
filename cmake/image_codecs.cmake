# The compression and PNG libraries of the image module: Debian's own
# natively, the static MinGW builds of scripts/build-deps.sh (and MinGW's
# zlib) for Windows. ISA-L's igzip deflates the encoder's bands.
find_path(MV_DEFLATE_INCLUDE libdeflate.h REQUIRED)
find_path(MV_ISAL_INCLUDE isa-l/igzip_lib.h REQUIRED)
find_path(MV_SPNG_INCLUDE spng.h REQUIRED)
if(WIN32)
    find_library(MV_DEFLATE_LIB NAMES libdeflate.a REQUIRED)
    find_library(MV_ISAL_LIB NAMES libisal.a REQUIRED)
    find_library(MV_SPNG_LIB NAMES libspng.a REQUIRED)
    find_library(MV_ZLIB_LIB NAMES libz.a REQUIRED)
else()
    find_library(MV_DEFLATE_LIB NAMES deflate REQUIRED)
    find_library(MV_ISAL_LIB NAMES isal REQUIRED)
    find_library(MV_SPNG_LIB NAMES spng REQUIRED)
    find_library(MV_ZLIB_LIB NAMES z REQUIRED)
endif()

add_library(mv_image_codecs INTERFACE)
target_include_directories(mv_image_codecs SYSTEM INTERFACE
    ${MV_DEFLATE_INCLUDE} ${MV_ISAL_INCLUDE} ${MV_SPNG_INCLUDE})
target_link_libraries(mv_image_codecs INTERFACE
    ${MV_SPNG_LIB} ${MV_DEFLATE_LIB} ${MV_ISAL_LIB} ${MV_ZLIB_LIB})
if(WIN32)
    target_compile_definitions(mv_image_codecs INTERFACE SPNG_STATIC)
endif()
add_library(mv::image_codecs ALIAS mv_image_codecs)

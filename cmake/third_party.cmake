# The third-party libraries, each found one way: Debian's natively, the
# static MinGW builds of scripts/build-deps.sh (and MinGW's own zlib) for
# Windows, both through MV_DEPS_PREFIXES and the compilers' folders.

# mv_import_library(name HEADER file [PATH_SUFFIXES dir...] [NAMES lib...]
#                   [DEFINES def...] [WIN32_DEFINES def...] [LINKS item...]
#                   [DEPS_ONLY] [OPTIONAL])
# makes the imported target mv::name over the folder holding HEADER and the
# first library of NAMES found (none for a header-only library). For Windows
# only the static archive (libNAME.a) counts: the import library beside it
# would pull in a DLL, and two copies of one library define every function
# twice. LINKS are what the library itself needs (targets or system
# libraries). DEPS_ONLY searches MV_DEPS_PREFIXES alone; OPTIONAL makes no
# target, and no error, when something is missing.
function(mv_import_library name)
    cmake_parse_arguments(MV "DEPS_ONLY;OPTIONAL" "HEADER"
                          "PATH_SUFFIXES;NAMES;DEFINES;WIN32_DEFINES;LINKS" ${ARGN})
    string(TOUPPER ${name} upper)
    set(where)
    if(MV_DEPS_ONLY)
        set(where PATHS ${MV_DEPS_PREFIXES} NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
        list(APPEND MV_PATH_SUFFIXES include)
    endif()
    find_path(MV_${upper}_INCLUDE ${MV_HEADER} PATH_SUFFIXES ${MV_PATH_SUFFIXES} ${where})
    set(found ${MV_${upper}_INCLUDE})
    set(library)
    if(MV_NAMES)
        if(WIN32)
            list(TRANSFORM MV_NAMES PREPEND lib)
            list(TRANSFORM MV_NAMES APPEND .a)
        endif()
        find_library(MV_${upper}_LIBRARY NAMES ${MV_NAMES} ${where})
        set(library ${MV_${upper}_LIBRARY})
        if(NOT library)
            set(found)
        endif()
    endif()
    if(NOT found)
        if(MV_OPTIONAL)
            return()
        endif()
        set(what ${MV_HEADER})
        if(MV_NAMES)
            string(REPLACE ";" " or " names "${MV_NAMES}")
            set(what "${MV_HEADER} with ${names}")
        endif()
        set(from "Debian's package (scripts/setup.sh) natively, or for Windows")
        if(MV_DEPS_ONLY)
            set(from "in both trees")
        endif()
        message(FATAL_ERROR "${name}: no ${what}. It comes from ${from} "
                            "the recipe of scripts/build-deps.sh, its prefix passed in -DMV_DEPS_PREFIXES.")
    endif()

    # Imported, so that the link puts a static archive before what it needs.
    set(target mv::${name})
    if(library)
        add_library(${target} UNKNOWN IMPORTED GLOBAL)
        set_target_properties(${target} PROPERTIES IMPORTED_LOCATION ${library})
    else()
        add_library(${target} INTERFACE IMPORTED GLOBAL)
    endif()
    target_include_directories(${target} SYSTEM INTERFACE ${MV_${upper}_INCLUDE})
    target_link_libraries(${target} INTERFACE ${MV_LINKS})
    target_compile_definitions(${target} INTERFACE ${MV_DEFINES})
    if(WIN32)
        target_compile_definitions(${target} INTERFACE ${MV_WIN32_DEFINES})
    endif()
endfunction()

# Found once here: the image codecs, the recogniser's PNG reader and the page
# host's compression all link this one zlib.
mv_import_library(zlib HEADER zlib.h NAMES z)

# OpenSSL's libcrypto for the digests (the history's SHA-256 of pixel rows,
# the Windows Runtime's SHA-1 interface ids).
if(WIN32)
    # What the static libcrypto needs of the system.
    set(crypto_system ws2_32 crypt32 bcrypt advapi32 user32)
endif()
mv_import_library(crypto HEADER openssl/evp.h NAMES crypto LINKS ${crypto_system})

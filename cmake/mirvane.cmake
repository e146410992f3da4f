# Shared build rules: warnings, Windows defines, and one target per folder.

set(MV_WARNINGS -Wall -Wextra)

function(mv_apply_defaults target)
    target_compile_options(${target} PRIVATE ${MV_WARNINGS})
    target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
    if(WIN32)
        target_compile_definitions(${target} PUBLIC
            WIN32_LEAN_AND_MEAN NOMINMAX UNICODE _UNICODE _WIN32_WINNT=0x0A00)
    endif()
endfunction()

# Sources of a folder: every .cpp under src/, where src/**/win/ builds only
# for Windows and *_posix.cpp only elsewhere.
function(mv_collect_sources out dir)
    file(GLOB_RECURSE files CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.c)
    # The desktop suite drives the built program from outside; the small
    # Windows helpers it compiles for itself are no part of a test binary.
    list(FILTER files EXCLUDE REGEX "/tests/desktop/")
    if(WIN32)
        list(FILTER files EXCLUDE REGEX "_posix\\.cpp$")
    else()
        list(FILTER files EXCLUDE REGEX "/win/")
    endif()
    set(${out} ${files} PARENT_SCOPE)
endfunction()

# A library folder: src/ becomes the library; tests/ the native tests (also
# built for Windows, where they run under Wine with tests/win/).
# TEST_ENVIRONMENT: NAME=value pairs set for the native test runs.
function(mv_add_module name)
    cmake_parse_arguments(MV "" "" "DEPS;TEST_DEPS;TEST_ENVIRONMENT" ${ARGN})
    mv_collect_sources(sources ${CMAKE_CURRENT_SOURCE_DIR}/src)
    add_library(${name} STATIC ${sources})
    mv_apply_defaults(${name})
    target_link_libraries(${name} PUBLIC ${MV_DEPS})

    mv_collect_sources(tests ${CMAKE_CURRENT_SOURCE_DIR}/tests)
    if(NOT tests)
        return()
    endif()
    set(test_target ${name}-tests)
    add_executable(${test_target} ${tests})
    mv_apply_defaults(${test_target})
    target_link_libraries(${test_target} PRIVATE ${name} ${MV_TEST_DEPS} GTest::gtest_main GTest::gmock)
    if(WIN32)
        # Under Wine the whole binary is one test: each run starts a desktop,
        # and tests that share the desktop, the clipboard or hot keys must not
        # overlap.
        add_test(NAME ${test_target} COMMAND ${test_target} --gtest_brief=1
                 --gtest_output=xml:Z:${CMAKE_BINARY_DIR}/test-results/${test_target}.xml)
        set_tests_properties(${test_target} PROPERTIES RESOURCE_LOCK wine TIMEOUT 900)
    else()
        include(GoogleTest)
        set(properties)
        if(MV_TEST_ENVIRONMENT)
            set(properties PROPERTIES ENVIRONMENT "${MV_TEST_ENVIRONMENT}")
        endif()
        gtest_discover_tests(${test_target} DISCOVERY_TIMEOUT 60 ${properties})
    endif()
endfunction()

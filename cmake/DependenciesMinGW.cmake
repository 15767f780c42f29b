# The dependencies of the cross build for Windows. Debian packages only zlib for MinGW: Boost and stb are used as
# headers, and the rest is compiled from Debian's sources. All of it is linked statically.

set(QUOVAR_DEPENDENCY_SOURCES "${CMAKE_BINARY_DIR}/sources"
    CACHE PATH "The folder that holds the unpacked source packages pugixml/ and highway/")
set(QUOVAR_GOOGLETEST_SOURCES "/usr/src/googletest" CACHE PATH "The sources of GoogleTest")

set(ZLIB_USE_STATIC_LIBS ON)
find_package(ZLIB REQUIRED)

# The host's include folder also holds its C library, so the compiler gets a folder of links to the portable headers.
set(QUOVAR_HOST_HEADERS "${CMAKE_BINARY_DIR}/host-headers")
file(MAKE_DIRECTORY "${QUOVAR_HOST_HEADERS}")
foreach(library boost stb)
    file(CREATE_LINK "/usr/include/${library}" "${QUOVAR_HOST_HEADERS}/${library}" SYMBOLIC)
endforeach()
set(STB_INCLUDE_DIR "${QUOVAR_HOST_HEADERS}/stb")

add_library(Boost::headers INTERFACE IMPORTED)
target_include_directories(Boost::headers INTERFACE "${QUOVAR_HOST_HEADERS}")

# On Windows shared_mutex and its locks need nothing from Boost.Thread's compiled library.
add_library(Boost::thread INTERFACE IMPORTED)
target_link_libraries(Boost::thread INTERFACE Boost::headers Threads::Threads)
target_compile_definitions(Boost::thread INTERFACE BOOST_THREAD_USE_LIB)

# _quovar_compile_dependency(<alias> <root> INCLUDE <folder> SOURCES <file>... [LINK <library>...])
function(_quovar_compile_dependency alias root)
    cmake_parse_arguments(DEPENDENCY "" "INCLUDE" "SOURCES;LINK" ${ARGN})
    if(NOT IS_DIRECTORY "${root}")
        message(FATAL_ERROR "The sources of ${alias} are not in ${root}. 'scripts/test windows' fetches them.")
    endif()
    string(REPLACE "::" "_" target "${alias}")
    list(TRANSFORM DEPENDENCY_SOURCES PREPEND "${root}/")
    add_library(${target} STATIC EXCLUDE_FROM_ALL ${DEPENDENCY_SOURCES})
    add_library(${alias} ALIAS ${target})
    target_include_directories(${target} SYSTEM PUBLIC "${root}/${DEPENDENCY_INCLUDE}" PRIVATE "${root}")
    target_link_libraries(${target} PUBLIC ${DEPENDENCY_LINK})
    target_compile_options(${target} PRIVATE -w)
endfunction()

_quovar_compile_dependency(pugixml::pugixml "${QUOVAR_DEPENDENCY_SOURCES}/pugixml" INCLUDE src SOURCES src/pugixml.cpp)

_quovar_compile_dependency(hwy::hwy "${QUOVAR_DEPENDENCY_SOURCES}/highway" INCLUDE .
                           SOURCES hwy/aligned_allocator.cc hwy/per_target.cc hwy/print.cc hwy/targets.cc)
target_compile_definitions(hwy_hwy PUBLIC HWY_STATIC_DEFINE)

if(QUOVAR_BUILD_TESTS)
    _quovar_compile_dependency(GTest::gtest "${QUOVAR_GOOGLETEST_SOURCES}/googletest" INCLUDE include
                               SOURCES src/gtest-all.cc LINK Threads::Threads)
    _quovar_compile_dependency(GTest::gtest_main "${QUOVAR_GOOGLETEST_SOURCES}/googletest" INCLUDE include
                               SOURCES src/gtest_main.cc LINK GTest::gtest)
    _quovar_compile_dependency(GTest::gmock "${QUOVAR_GOOGLETEST_SOURCES}/googlemock" INCLUDE include
                               SOURCES src/gmock-all.cc LINK GTest::gtest)
endif()

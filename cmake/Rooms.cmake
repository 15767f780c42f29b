# How every target of the project is compiled, and the two ways of declaring one.

get_filename_component(QUOVAR_ROOT "${CMAKE_CURRENT_LIST_DIR}" DIRECTORY)

option(QUOVAR_WERROR "Treat compiler warnings as errors" OFF)
set(QUOVAR_SANITIZE "" CACHE STRING "Sanitizers to build with, as given to -fsanitize=")

set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
set(CMAKE_CXX_VISIBILITY_PRESET hidden)
set(CMAKE_VISIBILITY_INLINES_HIDDEN ON)
set(CMAKE_EXPORT_COMPILE_COMMANDS ON)
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/bin")
set(CMAKE_LIBRARY_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/lib")

if(WIN32)
    # quovar.dll goes to bin/ under that name with every compiler, and its import library to lib/.
    set(CMAKE_SHARED_LIBRARY_PREFIX "")
    set(CMAKE_ARCHIVE_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/lib")
    add_compile_definitions(WIN32_LEAN_AND_MEAN NOMINMAX=1)
endif()

if(MSVC)
    add_compile_options(/W4 /utf-8 $<$<BOOL:${QUOVAR_WERROR}>:/WX>)
else()
    # The prefix map makes errors and log lines name their source file from the project's root.
    add_compile_options(-Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wno-sign-conversion
                        $<$<BOOL:${QUOVAR_WERROR}>:-Werror> "-fmacro-prefix-map=${QUOVAR_ROOT}/=")
endif()

if(QUOVAR_SANITIZE)
    add_compile_options(-fsanitize=${QUOVAR_SANITIZE} -fno-sanitize-recover=all -fno-omit-frame-pointer)
    add_link_options(-fsanitize=${QUOVAR_SANITIZE})
endif()

# quovar_add_room(<target> SOURCES <file>... [PUBLIC <library>...] [PRIVATE <library>...])
# A static library whose headers are included by their path from the project's root.
function(quovar_add_room target)
    cmake_parse_arguments(ROOM "" "" "SOURCES;PUBLIC;PRIVATE" ${ARGN})
    add_library(${target} STATIC ${ROOM_SOURCES})
    target_include_directories(${target} PUBLIC "${QUOVAR_ROOT}")
    target_link_libraries(${target} PUBLIC ${ROOM_PUBLIC} PRIVATE ${ROOM_PRIVATE})
endfunction()

# quovar_limit_exports(<target> <version script>)
# Keeps a shared object from exporting more than the script names. A DLL exports only what is marked anyway.
function(quovar_limit_exports target script)
    if(CMAKE_EXECUTABLE_FORMAT STREQUAL "ELF")
        target_link_options(${target} PRIVATE "LINKER:--version-script=${script}")
        set_target_properties(${target} PROPERTIES LINK_DEPENDS "${script}")
    endif()
endfunction()

# quovar_add_test(<target> SOURCES <file>... LINK <library>...)
# A GoogleTest program; CTest runs each of its tests in a process of its own.
function(quovar_add_test target)
    cmake_parse_arguments(TEST "" "" "SOURCES;LINK" ${ARGN})
    add_executable(${target} ${TEST_SOURCES} "${QUOVAR_ROOT}/tests/support/SanitizerOptions.cpp")
    target_include_directories(${target} PRIVATE "${QUOVAR_ROOT}")
    target_link_libraries(${target} PRIVATE ${TEST_LINK} GTest::gmock GTest::gtest_main)
    gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES
                         PROPERTIES TIMEOUT 300)
endfunction()

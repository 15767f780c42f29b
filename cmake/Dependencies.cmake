# The libraries that the project calls, as imported targets that have the same names on every system.

find_package(Threads REQUIRED)

if(MINGW AND CMAKE_CROSSCOMPILING)
    include("${CMAKE_CURRENT_LIST_DIR}/DependenciesMinGW.cmake")
else()
    find_package(ZLIB REQUIRED)
    find_package(Boost 1.74 REQUIRED COMPONENTS thread)
    find_package(pugixml REQUIRED)
    find_package(hwy REQUIRED)
    find_path(STB_INCLUDE_DIR stb_image_write.h PATH_SUFFIXES stb REQUIRED)
    if(QUOVAR_BUILD_TESTS)
        find_package(GTest REQUIRED)
    endif()
endif()

# Headers only: the one source file that uses a part of stb defines its _IMPLEMENTATION macro.
add_library(stb::stb INTERFACE IMPORTED)
target_include_directories(stb::stb INTERFACE "${STB_INCLUDE_DIR}" ${QUOVAR_HOST_HEADERS})

if(QUOVAR_BUILD_TESTS)
    include(GoogleTest)
endif()

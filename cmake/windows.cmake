# The Windows build: Brimmaloch.asi, the .zip that players install from, and for the tests a
# stand-in script host and a loader that plays the game's ASI loader, run under Wine when the
# build is a cross build.
enable_language(RC)
enable_testing()

# The game process carries no C++ runtime for us: link ours in statically.
set(CMAKE_MSVC_RUNTIME_LIBRARY "MultiThreaded$<$<CONFIG:Debug>:Debug>")
set_property(TARGET brimmaloch_plugin PROPERTY MSVC_RUNTIME_LIBRARY
             "MultiThreaded$<$<CONFIG:Debug>:Debug>")
if(MINGW)
    # libgcc, libstdc++ and winpthread, so that only system DLLs are imported.
    set(BRIMMALOCH_STATIC_RUNTIME -static -static-libgcc -static-libstdc++)
else()
    set(BRIMMALOCH_STATIC_RUNTIME "")
endif()
set(BRIMMALOCH_WINDOWS_DEFINITIONS WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0601)

# What the version resource says. The copyright is the licence's own line.
file(STRINGS ${PROJECT_SOURCE_DIR}/LICENSE BRIMMALOCH_COPYRIGHT REGEX "^Copyright" LIMIT_COUNT 1)
set(BRIMMALOCH_FILE_DESCRIPTION "Brimmaloch: ${PROJECT_DESCRIPTION} (ScriptHookRDR2 script)")
set(BRIMMALOCH_GENERATED_DIR ${PROJECT_BINARY_DIR}/generated)
configure_file(${PROJECT_SOURCE_DIR}/plugin/brimmaloch_version.h.in
               ${BRIMMALOCH_GENERATED_DIR}/brimmaloch_version.h @ONLY)

# Brimmaloch.asi: a DLL under the name the game's ASI loader looks for.
add_library(brimmaloch_asi MODULE
    $<TARGET_OBJECTS:brimmaloch_plugin>
    game/host_windows.cpp
    game/platform_windows.cpp
    plugin/brimmaloch.rc
    plugin/dll_main.cpp
)
set_target_properties(brimmaloch_asi PROPERTIES
    OUTPUT_NAME Brimmaloch
    PREFIX ""
    SUFFIX ".asi"
    LIBRARY_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}
    MSVC_RUNTIME_LIBRARY "MultiThreaded$<$<CONFIG:Debug>:Debug>"
)
target_include_directories(brimmaloch_asi PRIVATE ${PROJECT_SOURCE_DIR}
                           ${BRIMMALOCH_GENERATED_DIR})
target_compile_definitions(brimmaloch_asi PRIVATE ${BRIMMALOCH_WINDOWS_DEFINITIONS})
target_compile_options(brimmaloch_asi PRIVATE $<$<COMPILE_LANGUAGE:CXX>:${BRIMMALOCH_WARNINGS}>)
target_link_options(brimmaloch_asi PRIVATE ${BRIMMALOCH_STATIC_RUNTIME})
if(MINGW)
    # The shipped file carries no symbols (MSVC keeps them in a .pdb anyway).
    target_link_options(brimmaloch_asi PRIVATE $<$<CONFIG:Release,MinSizeRel>:-s>)

    # The random device reads rand_s (game/platform_windows.cpp). MinGW's own libmsvcrt.a finds
    # rand_s with GetProcAddress at the first call, for Windows XP, which lacks it; every Windows
    # the game runs on has it. Import it from msvcrt.dll instead, so that it stands in the import
    # table like every other system call. libstdc++'s random device is taken from its archive
    # only after this library, hence the symbol is asked for up front.
    set(BRIMMALOCH_RAND_S_DEF ${BRIMMALOCH_GENERATED_DIR}/msvcrt-rand_s.def)
    set(BRIMMALOCH_RAND_S_IMPORTS ${BRIMMALOCH_GENERATED_DIR}/libmsvcrt-rand_s.a)
    file(GENERATE OUTPUT ${BRIMMALOCH_RAND_S_DEF}
         CONTENT "LIBRARY msvcrt.dll\nEXPORTS\n    rand_s\n")
    add_custom_command(OUTPUT ${BRIMMALOCH_RAND_S_IMPORTS}
        COMMAND ${CMAKE_DLLTOOL} --machine i386:x86-64 --input-def ${BRIMMALOCH_RAND_S_DEF}
                --output-lib ${BRIMMALOCH_RAND_S_IMPORTS}
        DEPENDS ${BRIMMALOCH_RAND_S_DEF}
        COMMENT "Import library for msvcrt.dll's rand_s")
    add_custom_target(brimmaloch_rand_s_imports DEPENDS ${BRIMMALOCH_RAND_S_IMPORTS})
    add_dependencies(brimmaloch_asi brimmaloch_rand_s_imports)
    target_link_libraries(brimmaloch_asi PRIVATE ${BRIMMALOCH_RAND_S_IMPORTS})
    target_link_options(brimmaloch_asi PRIVATE -Wl,--undefined=__imp_rand_s)
endif()

# The player's package: Brimmaloch-<version>-win64.zip with the .asi, the guide and the licence,
# all at the top so that they unpack straight into the game's folder.
install(TARGETS brimmaloch_asi LIBRARY DESTINATION . RUNTIME DESTINATION .)
install(FILES ${PROJECT_SOURCE_DIR}/docs/player-guide.md DESTINATION . RENAME README.md)
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION .)
set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME Brimmaloch)
set(CPACK_PACKAGE_VENDOR "The Brimmaloch developers")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_FILE_NAME Brimmaloch-${PROJECT_VERSION}-win64)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR})
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
include(CPack)

# Everything below exists only to test the .asi from a Linux cross build, under Wine. A modder's
# build on Windows (MSVC or MinGW) stops here, with the .asi and its package.
if(NOT (CMAKE_CROSSCOMPILING AND MINGW))
    return()
endif()

# The stand-in script host: the simulated world behind the host's eight exports, built twice, the
# second time without nativeCall, for a host the plugin must not bind to. Both are named
# ScriptHookRDR2.dll, since that is the module the plugin looks for. It also plays scenario files
# for the loader, with the same code as brimmaloch-sim on Linux.
add_library(brimmaloch_standin_core STATIC
    sim/expectations.cpp
    sim/scenario/file_fields.cpp
    sim/scenario/frame_fields.cpp
    sim/scenario/json_document.cpp
    sim/scenario/ped_fields.cpp
    sim/scenario/play.cpp
    sim/scenario/scenario_reader.cpp
    sim/standin/import_patch.cpp
    sim/standin/standin_host.cpp
    sim/standin/trace_capture.cpp
    sim/world.cpp
)
target_include_directories(brimmaloch_standin_core PUBLIC ${PROJECT_SOURCE_DIR})

# nlohmann-json is header-only and the same for every target, but the build machine's include
# directory holds its C library too, which must not stand in for MinGW's: offer only the
# nlohmann/ directory, through a directory of its own.
find_path(BRIMMALOCH_NLOHMANN_JSON_INCLUDE nlohmann/json.hpp PATHS /usr/include /usr/local/include
          NO_CMAKE_FIND_ROOT_PATH NO_DEFAULT_PATH)
if(NOT BRIMMALOCH_NLOHMANN_JSON_INCLUDE)
    message(FATAL_ERROR "nlohmann/json.hpp not found (Debian: apt-get install nlohmann-json3-dev)")
endif()
set(BRIMMALOCH_JSON_ONLY_INCLUDE ${BRIMMALOCH_GENERATED_DIR}/json-include)
file(MAKE_DIRECTORY ${BRIMMALOCH_JSON_ONLY_INCLUDE})
file(CREATE_LINK ${BRIMMALOCH_NLOHMANN_JSON_INCLUDE}/nlohmann
     ${BRIMMALOCH_JSON_ONLY_INCLUDE}/nlohmann SYMBOLIC)
target_include_directories(brimmaloch_standin_core SYSTEM PUBLIC ${BRIMMALOCH_JSON_ONLY_INCLUDE})
target_compile_definitions(brimmaloch_standin_core PUBLIC ${BRIMMALOCH_WINDOWS_DEFINITIONS})
target_compile_options(brimmaloch_standin_core PRIVATE ${BRIMMALOCH_WARNINGS})

set(BRIMMALOCH_STANDIN_DEF ${PROJECT_SOURCE_DIR}/sim/standin/ScriptHookRDR2.def)
file(READ ${BRIMMALOCH_STANDIN_DEF} BRIMMALOCH_PARTIAL_DEF)
string(REGEX REPLACE "[^\n]*nativeCall@@[^\n]*\n" "" BRIMMALOCH_PARTIAL_DEF
       "${BRIMMALOCH_PARTIAL_DEF}")
file(GENERATE OUTPUT ${BRIMMALOCH_GENERATED_DIR}/ScriptHookRDR2-partial.def
     CONTENT "${BRIMMALOCH_PARTIAL_DEF}")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${BRIMMALOCH_STANDIN_DEF})

foreach(variant IN ITEMS complete partial)
    set(target brimmaloch_standin_${variant})
    if(variant STREQUAL "complete")
        set(def ${BRIMMALOCH_STANDIN_DEF})
    else()
        set(def ${BRIMMALOCH_GENERATED_DIR}/ScriptHookRDR2-partial.def)
    endif()
    add_library(${target} SHARED ${def})
    target_link_libraries(${target} PRIVATE brimmaloch_standin_core)
    target_link_options(${target} PRIVATE ${BRIMMALOCH_STATIC_RUNTIME})
    set_target_properties(${target} PROPERTIES
        OUTPUT_NAME ScriptHookRDR2
        PREFIX ""
        LINKER_LANGUAGE CXX
        RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/standin/${variant}
        LIBRARY_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/standin/${variant}
        ARCHIVE_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/standin/${variant}
    )
endforeach()

add_executable(brimmaloch_loader sim/standin/import_patch.cpp sim/standin/loader.cpp)
target_include_directories(brimmaloch_loader PRIVATE ${PROJECT_SOURCE_DIR})
target_compile_definitions(brimmaloch_loader PRIVATE ${BRIMMALOCH_WINDOWS_DEFINITIONS})
target_compile_options(brimmaloch_loader PRIVATE ${BRIMMALOCH_WARNINGS})
target_link_options(brimmaloch_loader PRIVATE ${BRIMMALOCH_STATIC_RUNTIME})
set_target_properties(brimmaloch_loader PROPERTIES
    OUTPUT_NAME brimmaloch-loader
    RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/standin
)
# The loader links neither the plugin nor the host: it loads both as the game does.
add_dependencies(brimmaloch_loader brimmaloch_asi brimmaloch_standin_complete
                 brimmaloch_standin_partial)

add_subdirectory(tests/windows)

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
    # libgcc and libstdc++, so that only system DLLs are imported.
    set(BRIMMALOCH_STATIC_RUNTIME -static -static-libgcc -static-libstdc++)
else()
    set(BRIMMALOCH_STATIC_RUNTIME "")
endif()
set(BRIMMALOCH_WINDOWS_DEFINITIONS WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0601)

# What the version resource says: the header the top-level CMakeLists.txt generates.
# The resource compiler's includes are not scanned for dependencies: name the header, so that a
# new version is compiled into the resource without a clean build.
set_source_files_properties(${PROJECT_SOURCE_DIR}/plugin/brimmaloch.rc PROPERTIES
                            OBJECT_DEPENDS ${BRIMMALOCH_GENERATED_DIR}/brimmaloch_version.h)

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

# The script host's import library, made from the project's own list of its exports
# (game/host_imports.def), so that ScriptHookRDR2.dll stands in the .asi's import table and comes
# into the game's process with it.
set(BRIMMALOCH_HOST_DEF ${PROJECT_SOURCE_DIR}/game/host_imports.def)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${BRIMMALOCH_HOST_DEF})
if(MINGW)
    set(BRIMMALOCH_HOST_IMPORTS ${BRIMMALOCH_GENERATED_DIR}/libScriptHookRDR2.a)
    add_custom_command(OUTPUT ${BRIMMALOCH_HOST_IMPORTS}
        COMMAND ${CMAKE_DLLTOOL} --machine i386:x86-64 --input-def ${BRIMMALOCH_HOST_DEF}
                --output-lib ${BRIMMALOCH_HOST_IMPORTS}
        DEPENDS ${BRIMMALOCH_HOST_DEF}
        COMMENT "Import library for ScriptHookRDR2.dll")
else()
    # MSVC names the declarations in host_windows.cpp and game/host.h with the host's decorated
    # names themselves: its definition file is the exports alone, the right-hand sides.
    file(STRINGS ${BRIMMALOCH_HOST_DEF} host_imports REGEX "^[ \t]+[^ \t;]+[ \t]*==")
    set(host_msvc_def "LIBRARY ScriptHookRDR2.dll\nEXPORTS\n")
    foreach(line IN LISTS host_imports)
        string(REGEX REPLACE "^.*==[ \t]*" "" export "${line}")
        string(APPEND host_msvc_def "    ${export}\n")
    endforeach()
    set(host_msvc_def_file ${BRIMMALOCH_GENERATED_DIR}/ScriptHookRDR2-msvc.def)
    file(GENERATE OUTPUT ${host_msvc_def_file} CONTENT "${host_msvc_def}")
    set(BRIMMALOCH_HOST_IMPORTS ${BRIMMALOCH_GENERATED_DIR}/ScriptHookRDR2.lib)
    add_custom_command(OUTPUT ${BRIMMALOCH_HOST_IMPORTS}
        COMMAND ${CMAKE_AR} /nologo /def:${host_msvc_def_file} /machine:x64
                /out:${BRIMMALOCH_HOST_IMPORTS}
        DEPENDS ${host_msvc_def_file} ${BRIMMALOCH_HOST_DEF}
        COMMENT "Import library for ScriptHookRDR2.dll")
endif()
add_custom_target(brimmaloch_host_imports DEPENDS ${BRIMMALOCH_HOST_IMPORTS})
add_dependencies(brimmaloch_asi brimmaloch_host_imports)
target_link_libraries(brimmaloch_asi PRIVATE ${BRIMMALOCH_HOST_IMPORTS})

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

# The player's package: Brimmaloch-<version>-win64.zip, unpacked into the game's folder beside
# RDR2.exe. Only the .asi and its settings go there, under names of the plugin's own; the guide
# (as Markdown, and as plain text that Notepad opens with a double click), the changelog and the
# licence go into a folder Brimmaloch/, so that no README or LICENSE of another mod is written
# over. The commented defaults are Brimmaloch.default.ini, a name the plugin never reads: a
# player's own Brimmaloch.ini is not in the zip, so an update never writes over it.
set(BRIMMALOCH_PLAIN_GUIDE ${BRIMMALOCH_GENERATED_DIR}/README.txt)
add_custom_command(OUTPUT ${BRIMMALOCH_PLAIN_GUIDE}
    COMMAND ${CMAKE_COMMAND} -DGUIDE=${PROJECT_SOURCE_DIR}/docs/player-guide.md
            -DOUTPUT=${BRIMMALOCH_PLAIN_GUIDE} -P ${PROJECT_SOURCE_DIR}/cmake/plain_text_guide.cmake
    DEPENDS ${PROJECT_SOURCE_DIR}/docs/player-guide.md
            ${PROJECT_SOURCE_DIR}/cmake/plain_text_guide.cmake
    COMMENT "The player's guide as plain text")
add_custom_target(brimmaloch_plain_guide ALL DEPENDS ${BRIMMALOCH_PLAIN_GUIDE})
install(TARGETS brimmaloch_asi LIBRARY DESTINATION . RUNTIME DESTINATION .)
install(FILES ${PROJECT_SOURCE_DIR}/docs/Brimmaloch.ini DESTINATION . RENAME Brimmaloch.default.ini)
install(FILES ${PROJECT_SOURCE_DIR}/docs/player-guide.md DESTINATION Brimmaloch RENAME README.md)
install(FILES ${BRIMMALOCH_PLAIN_GUIDE} ${PROJECT_SOURCE_DIR}/CHANGELOG.md
              ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION Brimmaloch)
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
# second time without nativeCall, for an outdated host that Windows must refuse the .asi with.
# Both are named ScriptHookRDR2.dll, since that is the module the .asi imports. It also plays
# scenario files for the loader, with the same code as brimmaloch-sim on Linux.
add_library(brimmaloch_standin_core STATIC
    ${BRIMMALOCH_SCENARIO_SOURCES}
    plugin/button_names.cpp
    plugin/key_names.cpp
    plugin/settings_text.cpp
    sim/answers/hostile_world.cpp
    sim/host/standin/import_patch.cpp
    sim/host/standin/standin_host.cpp
    sim/host/standin/trace_capture.cpp
    sim/host/standin/windows_platform.cpp
)
target_include_directories(brimmaloch_standin_core PUBLIC ${PROJECT_SOURCE_DIR})

brimmaloch_build_machine_headers(BRIMMALOCH_JSON_ONLY_INCLUDE json nlohmann/json.hpp
                                 BRIMMALOCH_NLOHMANN_JSON_INCLUDE nlohmann-json3-dev)
target_include_directories(brimmaloch_standin_core SYSTEM PUBLIC ${BRIMMALOCH_JSON_ONLY_INCLUDE})
target_compile_definitions(brimmaloch_standin_core PUBLIC ${BRIMMALOCH_WINDOWS_DEFINITIONS})
target_compile_options(brimmaloch_standin_core PRIVATE ${BRIMMALOCH_WARNINGS})

set(BRIMMALOCH_STANDIN_DEF ${PROJECT_SOURCE_DIR}/sim/host/standin/ScriptHookRDR2.def)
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

# The build's game folders, one per case, each laid out as a player's: Brimmaloch.asi beside the
# complete stand-in host, beside the partial one, alone, beside the complete host with the
# shipped Brimmaloch.ini, beside the complete host where a folder takes Brimmaloch.log's name,
# beside the complete host for the loading test that reads the log (other tests' runs would share it)
# with the zip's Brimmaloch.default.ini, which the plugin must not read, beside the complete host
# with recording on, from the start or by the record key, with recording on for a game that is
# killed, with the record key where a file takes the recordings' folder's name, beside the complete
# host with a toggle key, beside it with the toggle and record actions on button combinations,
# and for the log's own tests: a folder that cannot be written (recording on, to show where
# recordings go), a reload by the host, the log switched off, every trace line copied into it, a
# full disk, the player's own files beside a recording session, a load whose script never runs,
# the process's marks, and a second copy of the .asi in a mod manager's folder
# (mods\Brimmaloch.asi); and beside the complete host with a reload key, for the reload's cards.
set(BRIMMALOCH_GAME_FOLDERS ${PROJECT_BINARY_DIR}/game)
set(BRIMMALOCH_SHIPPED_INI ${PROJECT_SOURCE_DIR}/docs/Brimmaloch.ini)
set(game_folder_files "")
foreach(case IN ITEMS complete partial alone settings unwritable_log logged recording recording_key
                     toggle_key recording_killed recording_blocked read_only reload log_off
                     full_log full_disk own_files buttons recording_switched recording_limit
                     never_run marks two_copies reload_utf16 reload_off)
    set(folder ${BRIMMALOCH_GAME_FOLDERS}/${case})
    set(copies COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:brimmaloch_asi> ${folder}/)
    set(sources brimmaloch_asi)
    set(host complete)
    set(ini "")
    if(case STREQUAL "partial")
        set(host partial)
    elseif(case STREQUAL "settings")
        list(APPEND copies COMMAND ${CMAKE_COMMAND} -E copy ${BRIMMALOCH_SHIPPED_INI} ${folder}/)
        list(APPEND sources ${BRIMMALOCH_SHIPPED_INI})
    elseif(case STREQUAL "logged")
        list(APPEND copies COMMAND ${CMAKE_COMMAND} -E copy ${BRIMMALOCH_SHIPPED_INI}
             ${folder}/Brimmaloch.default.ini)
        list(APPEND sources ${BRIMMALOCH_SHIPPED_INI})
    elseif(case STREQUAL "recording" OR case STREQUAL "recording_killed" OR
           case STREQUAL "read_only" OR case STREQUAL "own_files")
        # Recording on from the script's start.
        set(ini ${PROJECT_SOURCE_DIR}/tests/windows/recording/Brimmaloch.ini)
    elseif(case STREQUAL "recording_key" OR case STREQUAL "recording_blocked")
        set(ini ${PROJECT_SOURCE_DIR}/tests/windows/recording/record_key.ini)
    elseif(case STREQUAL "recording_limit")
        set(ini ${PROJECT_SOURCE_DIR}/tests/windows/recording/max_megabytes.ini)
    elseif(case STREQUAL "log_off")
        set(ini ${PROJECT_SOURCE_DIR}/tests/windows/logs/log_off.ini)
    elseif(case STREQUAL "full_log")
        set(ini ${PROJECT_SOURCE_DIR}/tests/windows/logs/trace.ini)
    elseif(case STREQUAL "toggle_key")
        # F9 as the toggle key, for the modifiers at a press.
        set(ini ${PROJECT_SOURCE_DIR}/tests/windows/keys/Brimmaloch.ini)
    elseif(case STREQUAL "buttons")
        # The toggle and record actions on button combinations.
        set(ini ${PROJECT_SOURCE_DIR}/tests/windows/buttons/Brimmaloch.ini)
    elseif(case MATCHES "^reload_")
        # F10 as the reload key, pressed after the scenario edits the file.
        set(ini ${PROJECT_SOURCE_DIR}/tests/windows/reload/Brimmaloch.ini)
    endif()
    if(ini)
        list(APPEND copies COMMAND ${CMAKE_COMMAND} -E copy ${ini} ${folder}/Brimmaloch.ini)
        list(APPEND sources ${ini})
    endif()
    if(case STREQUAL "unwritable_log")
        list(APPEND copies COMMAND ${CMAKE_COMMAND} -E make_directory ${folder}/Brimmaloch.log)
    elseif(case STREQUAL "recording_blocked")
        list(APPEND copies COMMAND ${CMAKE_COMMAND} -E touch ${folder}/Brimmaloch-recordings)
    elseif(case STREQUAL "two_copies" OR case STREQUAL "log_off")
        list(APPEND copies COMMAND ${CMAKE_COMMAND} -E make_directory ${folder}/mods
             COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:brimmaloch_asi> ${folder}/mods/)
    endif()
    if(NOT case STREQUAL "alone")
        list(APPEND copies COMMAND ${CMAKE_COMMAND} -E copy
             $<TARGET_FILE:brimmaloch_standin_${host}> ${folder}/)
        list(APPEND sources brimmaloch_standin_${host})
    endif()
    add_custom_command(OUTPUT ${folder}/Brimmaloch.asi
        COMMAND ${CMAKE_COMMAND} -E rm -rf ${folder}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${folder}
        ${copies}
        DEPENDS ${sources}
        COMMENT "Game folder: ${case}")
    list(APPEND game_folder_files ${folder}/Brimmaloch.asi)
endforeach()
add_custom_target(brimmaloch_game_folders ALL DEPENDS ${game_folder_files})

# Header-only CLI11 from the build machine, offered to MinGW as nlohmann-json is above.
brimmaloch_build_machine_headers(BRIMMALOCH_CLI11_ONLY_INCLUDE cli11 CLI/CLI.hpp
                                 BRIMMALOCH_CLI11_INCLUDE libcli11-dev)

# The game's side of loading a plugin, shared by the loader and the Wine tests.
add_library(brimmaloch_asi_loading STATIC sim/host/standin/asi_loading.cpp
            sim/host/standin/import_patch.cpp sim/host/standin/read_only_folder.cpp)
target_include_directories(brimmaloch_asi_loading PUBLIC ${PROJECT_SOURCE_DIR})
target_compile_definitions(brimmaloch_asi_loading PUBLIC ${BRIMMALOCH_WINDOWS_DEFINITIONS})
target_compile_options(brimmaloch_asi_loading PRIVATE ${BRIMMALOCH_WARNINGS})

add_executable(brimmaloch_loader sim/command/loader.cpp)
target_include_directories(brimmaloch_loader SYSTEM PRIVATE ${BRIMMALOCH_CLI11_ONLY_INCLUDE})
target_compile_options(brimmaloch_loader PRIVATE ${BRIMMALOCH_WARNINGS})
target_link_libraries(brimmaloch_loader PRIVATE brimmaloch_asi_loading)
target_link_options(brimmaloch_loader PRIVATE ${BRIMMALOCH_STATIC_RUNTIME})
set_target_properties(brimmaloch_loader PROPERTIES
    OUTPUT_NAME brimmaloch-loader
    RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/standin
)
# The loader links neither the plugin nor the host: it loads the .asi from a game folder as the
# game does, and the host comes with it.
add_dependencies(brimmaloch_loader brimmaloch_game_folders)

# GoogleTest from its sources, built by MinGW for the Wine tests.
set(BRIMMALOCH_GTEST_SOURCE /usr/src/googletest/googletest CACHE PATH
    "GoogleTest's sources (Debian: googletest), built for the Wine tests")
if(NOT EXISTS ${BRIMMALOCH_GTEST_SOURCE}/src/gtest-all.cc)
    message(FATAL_ERROR "GoogleTest's sources not found in ${BRIMMALOCH_GTEST_SOURCE} "
                        "(Debian: apt-get install googletest)")
endif()
add_library(brimmaloch_mingw_gtest STATIC ${BRIMMALOCH_GTEST_SOURCE}/src/gtest-all.cc
            ${BRIMMALOCH_GTEST_SOURCE}/src/gtest_main.cc)
# Its hook for a platform's additions comes first: the win32 thread model's libstdc++ lacks what
# GoogleTest makes one notification of (tests/windows/gtest_port).
target_include_directories(brimmaloch_mingw_gtest SYSTEM BEFORE PUBLIC
                           ${PROJECT_SOURCE_DIR}/tests/windows/gtest_port
                           ${BRIMMALOCH_GTEST_SOURCE}/include)
target_include_directories(brimmaloch_mingw_gtest PRIVATE ${BRIMMALOCH_GTEST_SOURCE})

# The Windows-only truths, tested on the real .asi, the real stand-in host and the plugin's real
# platform code: loading and unloading, a refused .asi, the clock and the random device; and the
# draws' generator against this toolchain's own std::mt19937 and distribution.
add_executable(brimmaloch_wine_tests
    game/platform_windows.cpp
    tests/lazy_mt19937_test.cpp
    tests/windows/loading_test.cpp
    tests/windows/platform_test.cpp
    tests/windows/plugin_log_test.cpp
    tests/windows/refused_load_test.cpp
)
target_compile_options(brimmaloch_wine_tests PRIVATE ${BRIMMALOCH_WARNINGS})
target_compile_definitions(brimmaloch_wine_tests PRIVATE
                           BRIMMALOCH_TEST_VERSION="${PROJECT_VERSION}"
                           BRIMMALOCH_TEST_GREETING="${PROJECT_SOURCE_DIR}/tests/windows/logs/greeting.json")
target_link_libraries(brimmaloch_wine_tests PRIVATE brimmaloch_asi_loading brimmaloch_mingw_gtest)
target_link_libraries(brimmaloch_wine_tests PRIVATE ${BRIMMALOCH_RAND_S_IMPORTS})
target_link_options(brimmaloch_wine_tests PRIVATE ${BRIMMALOCH_STATIC_RUNTIME}
                    -Wl,--undefined=__imp_rand_s)
add_dependencies(brimmaloch_wine_tests brimmaloch_game_folders brimmaloch_rand_s_imports)
set_target_properties(brimmaloch_wine_tests PROPERTIES
    OUTPUT_NAME brimmaloch-wine-tests
    RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/standin
)

add_subdirectory(tests/windows)

# The Linux build: the simulated game, its command, the tests and the benchmarks.
find_package(nlohmann_json 3 REQUIRED)
find_package(GTest REQUIRED)
find_package(benchmark REQUIRED)
find_package(Threads REQUIRED)
find_package(CLI11 CONFIG REQUIRED)
enable_testing()

add_library(brimmaloch_sim STATIC
    $<TARGET_OBJECTS:brimmaloch_plugin>
    ${BRIMMALOCH_SCENARIO_SOURCES}
    sim/command/call_listing.cpp
    sim/command/catalogue_listing.cpp
    sim/command/command_files.cpp
    sim/answers/hostile_world.cpp
    sim/answers/recorded_game.cpp
    sim/host/script_fiber.cpp
    sim/host/sim_host.cpp
    sim/host/simulator.cpp
    sim/command/plugin_reading.cpp
    sim/command/timeline.cpp
    sim/command/transcript.cpp
    sim/command/visible_text.cpp
    sim/replay/recording_import.cpp
    sim/replay/recording_reader.cpp
    sim/replay/replay.cpp
    sim/run/replay_run.cpp
)
target_include_directories(brimmaloch_sim PUBLIC ${PROJECT_SOURCE_DIR})
target_compile_options(brimmaloch_sim PRIVATE ${BRIMMALOCH_WARNINGS})
target_link_libraries(brimmaloch_sim PUBLIC nlohmann_json::nlohmann_json Threads::Threads
                      CLI11::CLI11)

# The modder's command: plays scenario files, lists the catalogue.
add_executable(brimmaloch-sim sim/command/main.cpp)
target_compile_options(brimmaloch-sim PRIVATE ${BRIMMALOCH_WARNINGS})
target_link_libraries(brimmaloch-sim PRIVATE brimmaloch_sim CLI11::CLI11)
set_target_properties(brimmaloch-sim PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/sim)

# Prints scenarios/scenario.schema.json from the field tables.
add_executable(brimmaloch-schema sim/command/schema_main.cpp)
target_compile_options(brimmaloch-schema PRIVATE ${BRIMMALOCH_WARNINGS})
target_link_libraries(brimmaloch-schema PRIVATE brimmaloch_sim)
set_target_properties(brimmaloch-schema PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/sim)

# Prints docs/Brimmaloch.ini from the settings' table.
add_executable(brimmaloch-default-ini sim/command/default_ini_main.cpp)
target_compile_options(brimmaloch-default-ini PRIVATE ${BRIMMALOCH_WARNINGS})
target_link_libraries(brimmaloch-default-ini PRIVATE brimmaloch_sim)
set_target_properties(brimmaloch-default-ini PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/sim)

add_subdirectory(tests)
add_subdirectory(bench)

option(BRIMMALOCH_FUZZ "Build the libFuzzer target (clang, with fuzzer-no-link in BRIMMALOCH_SANITIZERS)" OFF)
if(BRIMMALOCH_FUZZ)
    add_subdirectory(fuzz)
endif()

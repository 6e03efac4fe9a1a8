# The Linux build: the simulated game, its command, the tests and the benchmarks.
find_package(nlohmann_json 3 REQUIRED)
find_package(GTest REQUIRED)
find_package(benchmark REQUIRED)
find_package(Threads REQUIRED)
enable_testing()

add_library(brimmaloch_sim STATIC
    $<TARGET_OBJECTS:brimmaloch_plugin>
    sim/script_fiber.cpp
    sim/sim_host.cpp
    sim/simulator.cpp
    sim/world.cpp
)
target_include_directories(brimmaloch_sim PUBLIC ${PROJECT_SOURCE_DIR})
target_compile_options(brimmaloch_sim PRIVATE ${BRIMMALOCH_WARNINGS})
target_link_libraries(brimmaloch_sim PUBLIC nlohmann_json::nlohmann_json Threads::Threads)

add_subdirectory(tests)
add_subdirectory(bench)

# Fails when a committed file differs from what the tool that makes it prints, that is, when a
# table changed and the file was not printed again: the editors' schema from the field tables,
# the shipped Brimmaloch.ini from the settings' table.
# Usage: cmake -DTOOL=build/dev/sim/brimmaloch-schema -DFILE=scenarios/scenario.schema.json
#              -DPRINT="build/dev/sim/brimmaloch-schema > scenarios/scenario.schema.json" -P this file
execute_process(COMMAND ${TOOL} OUTPUT_VARIABLE printed RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "${TOOL} failed: ${status}")
endif()
file(READ ${FILE} committed)
if(NOT printed STREQUAL committed)
    message(FATAL_ERROR "${FILE} is not what its table gives; print it again:\n  ${PRINT}")
endif()

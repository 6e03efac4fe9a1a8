# Fails when scenarios/scenario.schema.json differs from what brimmaloch-schema prints, that is,
# when a field table changed and the schema was not printed again.
# Usage: cmake -DTOOL=brimmaloch-schema -DSCHEMA=scenarios/scenario.schema.json -P this file
execute_process(COMMAND ${TOOL} OUTPUT_VARIABLE printed RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "${TOOL} failed: ${status}")
endif()
file(READ ${SCHEMA} committed)
if(NOT printed STREQUAL committed)
    message(FATAL_ERROR "${SCHEMA} is not what the field tables give; print it again:\n"
                        "  build/dev/sim/brimmaloch-schema > scenarios/scenario.schema.json")
endif()

# Makes the player's package in a directory of its own and fails unless it is
# Brimmaloch-<version>-win64.zip made for the game's folder: at its top, where RDR2.exe is, only
# Brimmaloch.asi and the commented defaults as Brimmaloch.default.ini, every name there beginning
# with Brimmaloch; the guide (README.md, and README.txt as plain text with Windows line endings),
# CHANGELOG.md and LICENSE in the folder Brimmaloch/; each file the same as the one it comes from.
# Unpacked over a game folder that holds a player's Brimmaloch.ini, as an update is, it leaves
# that file as it was.
#   cmake -DCPACK=... -DCONFIG=CPackConfig.cmake -DWORK=dir -DVERSION=... -DASI=... -DINI=...
#         -DREADME=docs/player-guide.md -DCHANGELOG=CHANGELOG.md -DLICENSE=LICENSE
#         -P check_package.cmake
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
execute_process(COMMAND ${CPACK} --config ${CONFIG} -B ${WORK} RESULT_VARIABLE failed
                OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(failed)
    message(FATAL_ERROR "cpack failed:\n${output}")
endif()
set(zip ${WORK}/Brimmaloch-${VERSION}-win64.zip)
if(NOT EXISTS ${zip})
    file(GLOB made ${WORK}/*.zip)
    message(FATAL_ERROR "no ${zip}; cpack made: ${made}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E tar tf ${zip} OUTPUT_VARIABLE listing
                RESULT_VARIABLE failed)
if(failed)
    message(FATAL_ERROR "cannot list ${zip}")
endif()
string(REGEX REPLACE "\n$" "" listing "${listing}")
string(REPLACE "\n" ";" entries "${listing}")
# A folder's own entry, which not every zip holds, says nothing its files do not.
list(FILTER entries EXCLUDE REGEX "/$")
list(SORT entries)
foreach(entry IN LISTS entries)
    # Beside RDR2.exe, a README or a LICENSE would take the place of another mod's.
    if(NOT entry MATCHES "^Brimmaloch")
        message(FATAL_ERROR "${zip} puts ${entry} into the game's folder under a name not its own")
    endif()
endforeach()

# An update unpacks over a game folder that holds the player's own settings and the old .asi.
set(unpacked ${WORK}/game-folder)
set(players_settings "[General]\nToggleKey = F9\n")
file(WRITE ${unpacked}/Brimmaloch.ini "${players_settings}")
file(WRITE ${unpacked}/Brimmaloch.asi "an older Brimmaloch.asi")
file(ARCHIVE_EXTRACT INPUT ${zip} DESTINATION ${unpacked})
file(READ ${unpacked}/Brimmaloch.ini settings_after)
if(NOT settings_after STREQUAL players_settings)
    message(FATAL_ERROR
            "unpacking ${zip} over a game folder wrote over the player's Brimmaloch.ini")
endif()
# Beyond that, exactly the .asi, the defaults and the documents.
set(documents Brimmaloch/CHANGELOG.md Brimmaloch/LICENSE Brimmaloch/README.md
    Brimmaloch/README.txt)
if(NOT entries STREQUAL "Brimmaloch.asi;Brimmaloch.default.ini;${documents}")
    message(FATAL_ERROR "${zip} holds: ${entries}")
endif()
foreach(pair IN ITEMS "Brimmaloch.asi|${ASI}" "Brimmaloch.default.ini|${INI}"
                     "Brimmaloch/README.md|${README}" "Brimmaloch/CHANGELOG.md|${CHANGELOG}"
                     "Brimmaloch/LICENSE|${LICENSE}")
    string(REPLACE "|" ";" pair "${pair}")
    list(GET pair 0 entry)
    list(GET pair 1 source)
    file(SHA256 ${unpacked}/${entry} packed_hash)
    file(SHA256 ${source} source_hash)
    if(NOT packed_hash STREQUAL source_hash)
        message(FATAL_ERROR "${entry} in the package differs from ${source}")
    endif()
endforeach()

# README.txt: every line of the guide that is neither a table's header nor its rule, in order,
# without the Markdown marks, each ending in CR LF.
# (file(READ) as text drops the CRs: count them byte by byte.)
file(READ ${unpacked}/Brimmaloch/README.txt bytes HEX)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" " \\1" bytes "${bytes}")
string(REGEX MATCHALL " 0a" newlines "${bytes}")
string(REGEX MATCHALL " 0d 0a" crlf "${bytes}")
list(LENGTH newlines newline_count)
list(LENGTH crlf crlf_count)
if(newline_count EQUAL 0 OR NOT crlf_count EQUAL newline_count)
    message(FATAL_ERROR "README.txt has ${newline_count} lines, ${crlf_count} of them ending in CR LF")
endif()
file(READ ${unpacked}/Brimmaloch/README.txt plain)
foreach(mark IN ITEMS "**" "`" "## " "|---")
    string(FIND "${plain}" "${mark}" at)
    if(NOT at EQUAL -1)
        message(FATAL_ERROR "README.txt still holds the Markdown mark '${mark}'")
    endif()
endforeach()
file(STRINGS ${README} guide_lines ENCODING UTF-8)
set(expected_lines "")
foreach(line IN LISTS guide_lines)
    if(line MATCHES "^\\|[-| ]+\\|$")
        # A table's rule: neither it nor the header above it is shown.
        list(POP_BACK expected_lines)
        continue()
    endif()
    if(line STREQUAL "")
        continue()
    endif()
    string(REGEX REPLACE "^#+ " "" line "${line}")
    string(REGEX REPLACE "^\\| (.*) \\| (.*) \\|$" "- \\1: \\2" line "${line}")
    string(REPLACE "**" "" line "${line}")
    string(REPLACE "`" "" line "${line}")
    list(APPEND expected_lines "${line}")
endforeach()
set(from 0)
foreach(line IN LISTS expected_lines)
    string(SUBSTRING "${plain}" ${from} -1 rest)
    string(FIND "${rest}" "${line}" at)
    if(at EQUAL -1)
        message(FATAL_ERROR "README.txt lacks, in its place, the guide's line\n  ${line}")
    endif()
    math(EXPR from "${from} + ${at}")
endforeach()

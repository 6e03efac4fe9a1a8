# Fails unless FILE carries the version resource that Explorer shows: the product, the
# description, the project's version in both the numeric and the text fields, the copyright.
# windres reads the resource back out of the finished DLL.
#   cmake -DWINDRES=... -DFILE=Brimmaloch.asi -DVERSION=1.0.0 -DCOPYRIGHT=... -P ...
cmake_minimum_required(VERSION 3.25)
execute_process(COMMAND ${WINDRES} -i ${FILE} -O rc OUTPUT_VARIABLE resource
                RESULT_VARIABLE failed ERROR_VARIABLE errors)
if(failed)
    message(FATAL_ERROR "${WINDRES} cannot read the resources of ${FILE}: ${errors}")
endif()
string(REPLACE "." ", " numeric "${VERSION}")
set(expected
    "VERSIONINFO"
    " FILEVERSION ${numeric}, 0\n"
    " PRODUCTVERSION ${numeric}, 0\n"
    " FILETYPE 0x2\n"
    "VALUE \"ProductName\", \"Brimmaloch\"\n"
    "VALUE \"FileDescription\", \"Brimmaloch: "
    "VALUE \"FileVersion\", \"${VERSION}\"\n"
    "VALUE \"ProductVersion\", \"${VERSION}\"\n"
    "VALUE \"LegalCopyright\", \"${COPYRIGHT}\"\n"
    "VALUE \"OriginalFilename\", \"Brimmaloch.asi\"\n"
)
foreach(text IN LISTS expected)
    string(FIND "${resource}" "${text}" at)
    if(at EQUAL -1)
        message(FATAL_ERROR "the version resource of ${FILE} lacks '${text}'. It reads:\n${resource}")
    endif()
endforeach()

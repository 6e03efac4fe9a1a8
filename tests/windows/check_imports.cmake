# Fails unless FILE is a 64-bit Windows DLL whose import table a player's antivirus has no reason
# to dislike and that the game's process can satisfy: KERNEL32.dll and msvcrt.dll (no MinGW
# runtime, which the game's folder does not hold), the script host ScriptHookRDR2.dll with exactly
# the functions in HOST_FUNCTIONS, USER32.dll with exactly those in USER32_FUNCTIONS, or not at all
# when there are none (nothing that reads every key or hooks the keyboard), none of the functions in FORBIDDEN (what a POSIX-threads
# runtime would bring in although the plugin starts no thread), and each of REQUIRED, the system
# calls that the stand-in host answers for a reproducible run ("DLL!function").
#   cmake -DOBJDUMP=x86_64-w64-mingw32-objdump -DFILE=Brimmaloch.asi "-DHOST_FUNCTIONS=a;b"
#         -DUSER32_FUNCTIONS=f "-DFORBIDDEN=c;d" "-DREQUIRED=KERNEL32.dll!e" -P check_imports.cmake
cmake_minimum_required(VERSION 3.25)
execute_process(COMMAND ${OBJDUMP} -p ${FILE} OUTPUT_VARIABLE headers RESULT_VARIABLE failed)
if(failed)
    message(FATAL_ERROR "${OBJDUMP} cannot read ${FILE}")
endif()
if(NOT headers MATCHES "file format pei-x86-64")
    message(FATAL_ERROR "${FILE} is not a 64-bit PE file")
endif()
if(NOT headers MATCHES "\n\t+DLL\n")
    message(FATAL_ERROR "${FILE} is not marked as a DLL")
endif()

# Each "DLL Name:" line opens a descriptor; its functions follow as "\tvma\thint  name" rows up
# to the next blank line. A DLL may have more than one descriptor.
string(REPLACE ";" "\\;" headers "${headers}")
string(REPLACE "\n" ";" lines "${headers}")
set(dll "")
set(dlls "")
foreach(line IN LISTS lines)
    if(line MATCHES "^\tDLL Name: (.+)$")
        string(STRIP "${CMAKE_MATCH_1}" dll)
        string(TOLOWER "${dll}" key)
        list(APPEND dlls "${key}")
        set(display_${key} "${dll}")
    elseif(line MATCHES "^[ \t]*$")
        set(dll "")
    elseif(dll AND line MATCHES "^\t[0-9a-f]+\t +[0-9]+ +(.+)$")
        string(TOLOWER "${dll}" key)
        list(APPEND imports_${key} "${CMAKE_MATCH_1}")
    endif()
endforeach()
list(REMOVE_DUPLICATES dlls)

set(allowed kernel32.dll msvcrt.dll scripthookrdr2.dll user32.dll)
foreach(key IN LISTS dlls)
    message(STATUS "imports ${display_${key}}: ${imports_${key}}")
    if(NOT key IN_LIST allowed)
        message(FATAL_ERROR "${FILE} imports ${display_${key}}; only KERNEL32.dll, msvcrt.dll, "
                            "USER32.dll and ScriptHookRDR2.dll are allowed")
    endif()
endforeach()
set(required kernel32.dll msvcrt.dll scripthookrdr2.dll)
if(USER32_FUNCTIONS)
    list(APPEND required user32.dll)
endif()
foreach(key IN LISTS required)
    if(NOT key IN_LIST dlls)
        message(FATAL_ERROR "${FILE} does not import ${key}: the import table was misread, or "
                            "the script host is not in it")
    endif()
endforeach()

set(host ${imports_scripthookrdr2.dll})
list(SORT host)
set(expected ${HOST_FUNCTIONS})
list(SORT expected)
if(NOT host STREQUAL expected)
    string(REPLACE ";" "\n  " shown "${host}")
    string(REPLACE ";" "\n  " wanted "${expected}")
    message(FATAL_ERROR "${FILE} imports from ScriptHookRDR2.dll\n  ${shown}\nexpected\n  ${wanted}")
endif()

set(user32 ${imports_user32.dll})
list(SORT user32)
set(expected ${USER32_FUNCTIONS})
list(SORT expected)
if(NOT "${user32}" STREQUAL "${expected}")
    message(FATAL_ERROR "${FILE} imports from USER32.dll \"${user32}\", expected \"${expected}\"")
endif()

foreach(key IN LISTS dlls)
    foreach(function IN LISTS FORBIDDEN)
        if(function IN_LIST imports_${key})
            message(FATAL_ERROR "${FILE} imports ${display_${key}}!${function}")
        endif()
    endforeach()
endforeach()

foreach(wanted IN LISTS REQUIRED)
    string(REPLACE "!" ";" wanted "${wanted}")
    list(GET wanted 0 wanted_dll)
    list(GET wanted 1 wanted_function)
    string(TOLOWER "${wanted_dll}" key)
    if(NOT wanted_function IN_LIST imports_${key})
        message(FATAL_ERROR "${FILE} does not import ${wanted_dll}!${wanted_function}, which the "
                            "stand-in host answers in its place")
    endif()
endforeach()

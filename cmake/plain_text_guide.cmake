# Writes the player's guide as plain text for the release zip, README.txt, which Notepad opens
# with a double click: Windows line endings, headings underlined, the Markdown marks for bold and
# code left out, and each table row a line of its own, without the table's header.
#   cmake -DGUIDE=docs/player-guide.md -DOUTPUT=README.txt -P plain_text_guide.cmake
cmake_minimum_required(VERSION 3.25)
file(READ ${GUIDE} guide)
string(REPLACE "**" "" guide "${guide}")
string(REPLACE "`" "" guide "${guide}")
# A table's header and the rule under it: each row reads well without them.
string(REGEX REPLACE "\n\\|[^\n]*\\|\n\\|[-| ]+\\|\n" "\n" guide "${guide}")
# Lines as list items: keep the guide's own semicolons.
string(REPLACE ";" "\\;" guide "${guide}")
string(REPLACE "\n" ";" lines "${guide}")
set(text "")
foreach(line IN LISTS lines)
    if(line MATCHES "^# (.*)$")
        string(LENGTH "${CMAKE_MATCH_1}" length)
        string(REPEAT "=" ${length} rule)
        string(APPEND text "${CMAKE_MATCH_1}\r\n${rule}\r\n")
    elseif(line MATCHES "^## (.*)$")
        string(LENGTH "${CMAKE_MATCH_1}" length)
        string(REPEAT "-" ${length} rule)
        string(APPEND text "${CMAKE_MATCH_1}\r\n${rule}\r\n")
    elseif(line MATCHES "^\\| (.*) \\| (.*) \\|$")
        string(APPEND text "- ${CMAKE_MATCH_1}: ${CMAKE_MATCH_2}\r\n")
    else()
        string(APPEND text "${line}\r\n")
    endif()
endforeach()
# The guide's last newline made one empty line too many.
string(REGEX REPLACE "\r\n$" "" text "${text}")
file(WRITE ${OUTPUT} "${text}")

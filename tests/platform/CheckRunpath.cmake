# Fails when one of FILES (a ;-list) has a RUNPATH or RPATH entry that the loader would read
# against the folder the program is started from: an empty entry (the current folder) or a
# relative one. Entries are absolute or start at the file's own folder ($ORIGIN).
#   cmake -DREADELF=readelf -DFILES="a;b" -P CheckRunpath.cmake
foreach(file IN LISTS FILES)
    execute_process(COMMAND "${READELF}" -d "${file}" OUTPUT_VARIABLE dynamic RESULT_VARIABLE failed)
    if(failed)
        message(FATAL_ERROR "readelf could not read ${file}")
    endif()
    string(REGEX MATCHALL "\\((RUNPATH|RPATH)\\)[^\n]*\\[[^]\n]*\\]" entries "${dynamic}")
    foreach(entry IN LISTS entries)
        string(REGEX REPLACE ".*\\[(.*)\\]" "\\1" path "${entry}")
        # An empty entry anywhere: at either end or between two colons.
        if(path MATCHES "^:|::|:$" OR path STREQUAL "")
            message(FATAL_ERROR "${file}: an empty entry in ${entry}")
        endif()
        string(REPLACE ":" ";" parts "${path}")
        foreach(part IN LISTS parts)
            if(NOT part MATCHES "^/" AND NOT part MATCHES "^\\$ORIGIN(/|$)")
                message(FATAL_ERROR "${file}: the relative entry '${part}' in ${entry}")
            endif()
        endforeach()
    endforeach()
    message(STATUS "${file}: ${entries}")
endforeach()

# Runs the base URL check of the configuration on good and bad values.
set(good "https://results.velk.example" "https://127.0.0.1:8443" "https://a")
set(bad "http://results.velk.example" "https://results.velk.example/" "https://results.velk.example/api"
        "results.velk.example" "HTTPS//results.velk.example" "https://" "ftp://results.velk.example" "")

function(check url expectPass)
    execute_process(COMMAND ${CMAKE_COMMAND} "-DVELK_RESULTS_BASE_URL=${url}" -P ${CHECK_SCRIPT}
                    RESULT_VARIABLE result ERROR_VARIABLE output)
    if(expectPass AND NOT result EQUAL 0)
        message(FATAL_ERROR "\"${url}\" was refused: ${output}")
    elseif(NOT expectPass AND (result EQUAL 0 OR NOT output MATCHES "must be an https URL"))
        message(FATAL_ERROR "\"${url}\" was not refused with the message: ${output}")
    endif()
endfunction()

foreach(url IN LISTS good)
    check("${url}" TRUE)
endforeach()
foreach(url IN LISTS bad)
    check("${url}" FALSE)
endforeach()

# The results server's base URL is fixed when the app is built. It must be an https URL of scheme
# and host (a port is allowed) without a path or a trailing slash: the request path is appended to it.
function(velk_check_results_base_url url)
    if(NOT url MATCHES "^https://[A-Za-z0-9]([A-Za-z0-9.-]*[A-Za-z0-9])?(:[0-9]+)?$")
        message(FATAL_ERROR
            "VELK_RESULTS_BASE_URL must be an https URL of scheme and host, without a path or a "
            "trailing slash (for example https://results.velk.example); it is \"${url}\".")
    endif()
endfunction()

# Run as a script (cmake -DVELK_RESULTS_BASE_URL=... -P ResultsBaseUrl.cmake) it checks one value.
if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
    velk_check_results_base_url("${VELK_RESULTS_BASE_URL}")
endif()

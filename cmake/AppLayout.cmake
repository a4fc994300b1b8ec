# Where the app's own shared library and modules live: one folder below the libraries
# (CMAKE_INSTALL_LIBDIR/velk-diagnostics), which the app finds from its own folder, so an installed
# copy works under any prefix. The build tree has the install's layout, so the app runs there with
# the RUNPATH it is installed with: nothing of the build tree, no entry the loader would read
# against the current folder.
#
# VELK_MODULE_FOLDER_FROM_BIN: the module folder, relative to the program's folder.
# VELK_BUILD_BINDIR, VELK_BUILD_MODULEDIR: the program's and the modules' folders in the build tree.

set(VELK_MODULE_FOLDER_NAME velk-diagnostics)
set(_velk_full_moduledir "${CMAKE_INSTALL_FULL_LIBDIR}/${VELK_MODULE_FOLDER_NAME}")
file(RELATIVE_PATH VELK_MODULE_FOLDER_FROM_BIN "${CMAKE_INSTALL_FULL_BINDIR}" "${_velk_full_moduledir}")

# Both folders mirrored below the build tree, from the prefix when both are in it, else from /.
set(_velk_root "${CMAKE_INSTALL_PREFIX}")
foreach(_velk_dir IN ITEMS "${CMAKE_INSTALL_FULL_BINDIR}" "${_velk_full_moduledir}")
    cmake_path(IS_PREFIX CMAKE_INSTALL_PREFIX "${_velk_dir}" NORMALIZE _velk_inside)
    if(NOT _velk_inside)
        set(_velk_root /)
    endif()
endforeach()
file(RELATIVE_PATH _velk_bin "${_velk_root}" "${CMAKE_INSTALL_FULL_BINDIR}")
file(RELATIVE_PATH _velk_modules "${_velk_root}" "${_velk_full_moduledir}")
set(VELK_BUILD_BINDIR "${CMAKE_BINARY_DIR}/${_velk_bin}")
set(VELK_BUILD_MODULEDIR "${CMAKE_BINARY_DIR}/${_velk_modules}")

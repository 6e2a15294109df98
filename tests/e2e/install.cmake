# The game installed into a fresh prefix: the files, their validators, and the
# installed program started elsewhere with a fresh home under Xvfb. Skipped (77)
# without xvfb-run, xdotool, ImageMagick, python3, desktop-file-utils, appstream
# or man-db. Screenshots are left in install/ of this build folder.
add_test(NAME install_and_start
         COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/install.sh ${CMAKE_COMMAND} ${PROJECT_BINARY_DIR}
                 ${CMAKE_CURRENT_BINARY_DIR}/install)
set(install_env "")
if(VOSTEK_SANITIZE)
  # D-Bus and Mesa, loaded by SDL, keep memory until the end; not our leaks.
  list(APPEND install_env "ASAN_OPTIONS=detect_leaks=0")
endif()
set_tests_properties(install_and_start PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 180 RESOURCE_LOCK vostek_xvfb
                     ENVIRONMENT "${install_env}")

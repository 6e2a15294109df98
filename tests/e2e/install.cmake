# The game installed into a fresh prefix: the files, their validators, and the
# installed program started elsewhere with a fresh home under Xvfb. Skipped (77)
# without Xvfb, xdotool, ImageMagick, python3, desktop-file-utils, appstream
# or man-db. Screenshots are left in install/ of this build folder.
vostek_add_window_test(install_and_start install.sh TIMEOUT 180
                       ARGS ${CMAKE_COMMAND} ${PROJECT_BINARY_DIR} ${CMAKE_CURRENT_BINARY_DIR}/install)

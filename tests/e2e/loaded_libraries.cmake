# What the real binary loads for each kind of run, and a module or a library it
# needs that cannot be loaded: one line naming it, exit code 1. Needs Xvfb
# for the game in the window (skipped, 77, without it).
vostek_add_window_test(loaded_libraries loaded_libraries.sh TIMEOUT 120
                       ARGS $<TARGET_FILE:vostek> ${PROJECT_BINARY_DIR}/game ${CMAKE_CURRENT_BINARY_DIR}/loaded_libraries
                            ${PROJECT_SOURCE_DIR}/tests/replays)

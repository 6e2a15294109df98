# The real binary in a virtual X window: window found, screenshots, keys, close,
# exit code. Skipped (77) when xvfb-run, xdotool, ImageMagick, python3 or script
# is missing. Screenshots are left in window_smoke/ of this build folder.
add_test(NAME window_smoke
         COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/window_smoke.sh $<TARGET_FILE:vostek> ${PROJECT_BINARY_DIR}/game
                 ${CMAKE_CURRENT_BINARY_DIR}/window_smoke)
set_tests_properties(window_smoke PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 120)

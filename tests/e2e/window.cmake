# The real binary in a virtual X window: window found, screenshots, keys, close,
# exit code. Skipped (77) when xvfb-run, xdotool, ImageMagick, python3 or script
# is missing. Screenshots are left in window_smoke*/ of this build folder.
#
# Under Xvfb OpenGL is drawn by the CPU, so the host picks SDL's software renderer
# and scales on the CPU; the _gl run forces SDL's OpenGL renderer so that the
# texture-scaling path a graphics card takes is shown as well.
foreach(variant IN ITEMS default gl)
  set(name window_smoke)
  set(env "")
  if(variant STREQUAL "gl")
    set(name window_smoke_gl)
    list(APPEND env "SDL_RENDER_DRIVER=opengl")
  endif()
  if(VOSTEK_SANITIZE)
    # D-Bus and Mesa's drivers, loaded by SDL, keep memory until the end; those
    # leaks are not ours. Our own code's are caught by the unit tests.
    list(APPEND env "ASAN_OPTIONS=detect_leaks=0")
  endif()
  add_test(NAME ${name}
           COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/window_smoke.sh $<TARGET_FILE:vostek> ${PROJECT_BINARY_DIR}/game
                   ${CMAKE_CURRENT_BINARY_DIR}/${name})
  set_tests_properties(${name} PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 120 RESOURCE_LOCK vostek_xvfb ENVIRONMENT "${env}")
endforeach()

# Without a display: one line, exit code 1, within a second.
add_test(NAME no_display
         COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/no_display.sh $<TARGET_FILE:vostek> ${PROJECT_BINARY_DIR}/game
                 ${CMAKE_CURRENT_BINARY_DIR}/no_display)
set_tests_properties(no_display PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 60)

# The SDL backend's parts: key translation and UTF-8, the choice of
# presentation, the scaler and its streaming copy, the change tracking and
# changed bands; and a real host on the dummy video driver, whose X window
# cases skip themselves without a display.
find_package(X11 REQUIRED)
vostek_add_test(sdl_keys_test sdl_keys_test.cpp LIBS vostek_host_sdl SDL2::SDL2)
vostek_add_test(sdl_presenter_test sdl_presenter_test.cpp LIBS vostek_host_sdl SDL2::SDL2)
vostek_add_test(sharp_scaler_test sharp_scaler_test.cpp LIBS vostek_host_pixels)
vostek_add_test(pixel_stream_test pixel_stream_test.cpp LIBS vostek_host_pixels)
vostek_add_test(change_tracker_test change_tracker_test.cpp LIBS vostek_host_pixels vostek_platform)
vostek_add_test(changed_bands_test changed_bands_test.cpp LIBS vostek_host_pixels)
vostek_add_test(sdl_host_test sdl_host_test.cpp LIBS vostek_host_sdl vostek_render SDL2::SDL2 X11::X11)

# The X window cases in a virtual X server, where the parts sent to it are read
# back. Left out where xvfb-run is not installed.
find_program(VOSTEK_XVFB_RUN xvfb-run)
if(VOSTEK_XVFB_RUN)
  add_test(NAME SdlHostX11
           COMMAND ${VOSTEK_XVFB_RUN} -a -s "-screen 0 1280x1024x24 -noreset" $<TARGET_FILE:sdl_host_test>
                   --gtest_filter=SdlHostX11Test.*)
  set_tests_properties(SdlHostX11 PROPERTIES TIMEOUT 60 RESOURCE_LOCK vostek_xvfb)
  if(VOSTEK_SANITIZE)
    # D-Bus and Mesa, loaded by SDL for X11, keep memory until the end; not our leaks.
    set_tests_properties(SdlHostX11 PROPERTIES ENVIRONMENT "ASAN_OPTIONS=detect_leaks=0")
  endif()
endif()

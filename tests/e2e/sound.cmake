# The sound in the real binary's window under Xvfb, with SDL's disk audio
# driver writing what would be heard into a file: a short scripted round whose
# effects are read back (sound_trace) in the order of the run's cues, with the
# latency from each cue's frame; F2 and its choice kept across runs;
# --no-sound; the dummy driver, a driver that does not exist and a device that
# cannot open, all silent without a word; a damaged settings file and a folder
# in its place; a device that goes away mid-round.
add_executable(sound_trace ${CMAKE_CURRENT_LIST_DIR}/sound_trace.cpp)
vostek_includes(sound_trace)
target_link_libraries(sound_trace PRIVATE vostek_sound vostek_host_replay vostek_warnings)
vostek_add_window_test(sound_round sound_round.sh TIMEOUT 300
                       ARGS $<TARGET_FILE:vostek> ${PROJECT_BINARY_DIR}/game ${CMAKE_CURRENT_BINARY_DIR}/sound_round
                            $<TARGET_FILE:sound_trace>)
foreach(case IN ITEMS toggle no_sound quiet_dummy quiet_no_such_driver quiet_unopenable damaged_settings folder_settings
                     device_removed)
  vostek_add_window_test(sound_${case} sound_settings.sh TIMEOUT 180
                         ARGS $<TARGET_FILE:vostek> ${PROJECT_BINARY_DIR}/game ${CMAKE_CURRENT_BINARY_DIR}/sound_${case}
                              ${case})
endforeach()

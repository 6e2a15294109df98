# The real binary under Xvfb with a score file that may not be written: the save
# at the farewell ends with "Path/File access error" and 255, the file unchanged.
# Skipped (77) without the tools, the data, or a way to refuse writing.
set(read_only_env "")
if(VOSTEK_SANITIZE)
  # D-Bus and Mesa, loaded by SDL, keep memory until the end; not our leaks.
  list(APPEND read_only_env "ASAN_OPTIONS=detect_leaks=0")
endif()
add_test(NAME read_only_save
         COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/read_only_save.sh $<TARGET_FILE:vostek> ${PROJECT_BINARY_DIR}/game
                 ${CMAKE_CURRENT_BINARY_DIR}/read_only_save)
set_tests_properties(read_only_save PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 300 RESOURCE_LOCK vostek_xvfb
                     ENVIRONMENT "${read_only_env}")

# The score file's save in the real binary, its system calls traced: written
# beside, flushed, renamed over, the folder flushed (skipped without strace).
add_test(NAME score_save_order
         COMMAND python3 ${CMAKE_CURRENT_LIST_DIR}/save_order.py $<TARGET_FILE:vostek> ${PROJECT_BINARY_DIR}/game
                 ${PROJECT_SOURCE_DIR}/tests/replays/two_rounds.vrec ${CMAKE_CURRENT_BINARY_DIR}/save_order)
set_tests_properties(score_save_order PROPERTIES TIMEOUT 120 SKIP_RETURN_CODE 77)
if(VOSTEK_SANITIZE)
  # LeakSanitizer cannot run under a tracer (strace): the leak check is the unit tests'.
  set_tests_properties(score_save_order PROPERTIES ENVIRONMENT "ASAN_OPTIONS=detect_leaks=0")
endif()

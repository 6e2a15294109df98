# The game cycle's tests, and the real program without its data.
vostek_add_test(game_cycle_test ${CMAKE_CURRENT_LIST_DIR}/game_cycle_test.cpp LIBS vostek_flow)

# The real program in a folder without its data: the report on standard output,
# no key wait (output is redirected), exit code 255.
add_test(NAME missing_data_report
  COMMAND ${CMAKE_COMMAND} -E env SDL_VIDEODRIVER=dummy
          ${CMAKE_CURRENT_LIST_DIR}/missing_data.sh $<TARGET_FILE:vostek>)
set_tests_properties(missing_data_report PROPERTIES TIMEOUT 60)

# The fatal report at a terminal: the real binary on a pseudo-terminal, its bytes
# and its key wait in time.
add_test(NAME terminal_report COMMAND python3 ${CMAKE_CURRENT_LIST_DIR}/terminal_report.py $<TARGET_FILE:vostek>)
set_tests_properties(terminal_report PROPERTIES TIMEOUT 60)

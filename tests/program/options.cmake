# The command line's tests.
vostek_add_test(options_test ${CMAKE_CURRENT_LIST_DIR}/options_test.cpp LIBS vostek_options)

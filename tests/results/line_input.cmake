# The line input's tests.
vostek_add_test(line_input_test line_input_test.cpp LIBS vostek_results)

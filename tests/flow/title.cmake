# The title sequence's tests.
vostek_add_test(title_sequence_test ${CMAKE_CURRENT_LIST_DIR}/title_sequence_test.cpp LIBS vostek_flow)

# The results stage's and the farewell's tests.
vostek_add_test(results_screen_test results_screen_test.cpp LIBS vostek_results)
vostek_add_test(results_entry_test results_entry_test.cpp LIBS vostek_results)
vostek_add_test(farewell_test farewell_test.cpp LIBS vostek_results)

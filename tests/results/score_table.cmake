# The score table's tests.
vostek_add_test(score_table_test score_table_test.cpp LIBS vostek_results)
vostek_add_test(score_file_save_test score_file_save_test.cpp LIBS vostek_results)
vostek_add_test(table_merge_test table_merge_test.cpp LIBS vostek_results)

# SHA-256 against the published vectors.
vostek_add_test(sha256_test ${CMAKE_CURRENT_LIST_DIR}/sha256_test.cpp LIBS vostek_recorded_run)

# The recording format, the recording host and the replay host.
vostek_add_test(recording_test ${CMAKE_CURRENT_LIST_DIR}/recording_test.cpp LIBS vostek_host_replay)

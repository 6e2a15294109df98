# The picture a recorded run shows at a moment of its clock, by a headless
# replay: the web page's watch player test holds its seeks against it.
add_executable(replay_frame_at ${CMAKE_CURRENT_LIST_DIR}/replay_frame_at.cpp)
vostek_includes(replay_frame_at)
target_link_libraries(replay_frame_at PRIVATE vostek_recorded_run vostek_render vostek_warnings)

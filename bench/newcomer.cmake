# A model of a newcomer's first three rounds, with and without the rat cue.
#   build/<dir>/bench/newcomer_rounds build/<dir>/game
add_executable(newcomer_rounds ${CMAKE_CURRENT_LIST_DIR}/newcomer_rounds.cpp)
vostek_includes(newcomer_rounds)
target_link_libraries(newcomer_rounds PRIVATE vostek_flow vostek_host_overlay vostek_scripted_player
                      vostek_host_scripted vostek_warnings)

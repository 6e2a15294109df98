# The functions every test folder uses to add its tests; included by
# tests/CMakeLists.txt before any folder, so no folder leans on another.
include(GoogleTest)

# A GoogleTest program: vostek_add_test(name sources... LIBS libs...).
function(vostek_add_test name)
  cmake_parse_arguments(T "" "" "LIBS" ${ARGN})
  add_executable(${name} ${T_UNPARSED_ARGUMENTS})
  vostek_includes(${name})
  target_link_libraries(${name} PRIVATE ${T_LIBS} vostek_testkit GTest::gtest_main vostek_warnings)
  gtest_discover_tests(${name} WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR} DISCOVERY_TIMEOUT 60)
endfunction()

# Test program $target finds the game data: the files this build makes when it
# makes them, else those in the build's game/ folder.
function(vostek_use_game_data target)
  if(TARGET vostek_game_data_dir)
    target_link_libraries(${target} PRIVATE vostek_game_data_dir)
  else()
    target_compile_definitions(${target} PRIVATE VOSTEK_GAME_DATA_DIR="${PROJECT_BINARY_DIR}/game")
  endif()
endfunction()

# A test that replays the stored runs: their folder (VOSTEK_REPLAYS_DIR) and
# the game's data files.
function(vostek_use_stored_runs target)
  target_compile_definitions(${target} PRIVATE VOSTEK_REPLAYS_DIR="${PROJECT_SOURCE_DIR}/tests/replays")
  vostek_use_game_data(${target})
endfunction()

# A test that runs bash script $script of the calling folder, which starts the
# real binary in an X server of its own (tests/e2e/with_xvfb.sh); exit code 77
# means skipped. Each has its own display and work folder, so they run side by side.
#   vostek_add_window_test(name script TIMEOUT seconds [ENVIRONMENT var=value...] [ARGS arg...])
# Without ARGS the script gets the game binary, the game data folder and a work
# folder named after the test in this build folder.
function(vostek_add_window_test name script)
  cmake_parse_arguments(PARSE_ARGV 2 arg "" "TIMEOUT" "ENVIRONMENT;ARGS")
  if(NOT arg_ARGS)
    set(arg_ARGS $<TARGET_FILE:vostek> ${PROJECT_BINARY_DIR}/game ${CMAKE_CURRENT_BINARY_DIR}/${name})
  endif()
  set(env ${arg_ENVIRONMENT})
  if(VOSTEK_SANITIZE)
    # D-Bus and Mesa's drivers, loaded by SDL, keep memory until the end; those
    # leaks are not ours. Our own code's are caught by the unit tests.
    list(APPEND env "ASAN_OPTIONS=detect_leaks=0")
  endif()
  add_test(NAME ${name} COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/${script} ${arg_ARGS})
  set_tests_properties(${name} PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT ${arg_TIMEOUT} ENVIRONMENT "${env}")
endfunction()

# Fuzzing of the data file readers, the score file and the recording reader
# (sources in tests/fuzz).
set(fuzz_dir ${PROJECT_SOURCE_DIR}/tests/fuzz)

# A short deterministic run of every target, in every build.
vostek_add_test(fuzz_smoke_test ${fuzz_dir}/fuzz_targets.cpp ${fuzz_dir}/fuzz_smoke_test.cpp
  LIBS vostek_results vostek_platform vostek_host_replay)

# The libFuzzer programs (fuzz preset, clang): palette_fuzzer, image_fuzzer,
# score_file_fuzzer and recording_fuzzer. The platform, the score table and the
# recording reader are compiled once more with coverage instrumentation and the
# sanitizers, so the fuzzer sees into them.
if(VOSTEK_FUZZ)
  set(fuzz_flags -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  get_target_property(platform_sources vostek_platform SOURCES)
  get_target_property(platform_dir vostek_platform SOURCE_DIR)
  set(instrumented)
  foreach(s IN LISTS platform_sources)
    if(IS_ABSOLUTE "${s}")
      list(APPEND instrumented "${s}")
    else()
      list(APPEND instrumented "${platform_dir}/${s}")
    endif()
  endforeach()
  list(APPEND instrumented ${PROJECT_SOURCE_DIR}/results/score_table.cpp ${PROJECT_SOURCE_DIR}/results/stale_copies.cpp)
  foreach(s IN ITEMS recording/recording.cpp recording/replay_host.cpp pixels/screen_copy.cpp)
    list(APPEND instrumented "${PROJECT_SOURCE_DIR}/backends/${s}")
  endforeach()
  add_library(vostek_platform_fuzz STATIC ${instrumented})
  vostek_includes(vostek_platform_fuzz)
  add_dependencies(vostek_platform_fuzz vostek_platform)
  target_compile_options(vostek_platform_fuzz PRIVATE -fsanitize=fuzzer-no-link ${fuzz_flags})
  target_link_libraries(vostek_platform_fuzz PUBLIC ZLIB::ZLIB PRIVATE vostek_warnings)

  foreach(name IN ITEMS palette image score_file recording)
    add_executable(${name}_fuzzer ${fuzz_dir}/${name}_fuzzer.cpp ${fuzz_dir}/fuzz_targets.cpp)
    vostek_includes(${name}_fuzzer)
    target_compile_options(${name}_fuzzer PRIVATE -fsanitize=fuzzer ${fuzz_flags})
    target_link_options(${name}_fuzzer PRIVATE -fsanitize=fuzzer ${fuzz_flags})
    target_link_libraries(${name}_fuzzer PRIVATE vostek_platform_fuzz vostek_warnings)
  endforeach()
endif()

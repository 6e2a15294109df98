# The web page's tests. Each browser case is a test of its own, in a Chromium of
# its own (its profile in the case's folder) against the site served on a port
# of its own, so that they run side by side; the page's logic is unit-tested
# under Node's own runner.

# vostek_web_cases(SCRIPT CASE...): the cases of tests/web/SCRIPT.js, each a test
# web_SCRIPT.CASE; extra arguments after ARGS go to every case.
function(vostek_web_cases script)
  cmake_parse_arguments(PARSE_ARGV 1 web "" "" "CASES;ARGS")
  foreach(name IN LISTS web_CASES)
    add_test(NAME web_${script}.${name}
             COMMAND node "${PROJECT_SOURCE_DIR}/tests/web/${script}.js" "${VOSTEK_SITE_DIR}"
                     "${CMAKE_CURRENT_BINARY_DIR}/${script}/${name}" ${name} ${web_ARGS})
    set_tests_properties(web_${script}.${name} PROPERTIES TIMEOUT 900 SKIP_RETURN_CODE 77 LABELS browser)
  endforeach()
endfunction()

# Played with keys: a whole game and its reload, pages closed, the first visit's
# card, damaged sites.
vostek_web_cases(web_test CASES whole_game closed_mid_round closed_after_name early_card_en early_card_da
                 early_card_put_away missing_data_file damaged_data_file missing_program)
# The score table when the browser's storage fails, and with two tabs of the site.
vostek_web_cases(storage_test CASES indexeddb_refused quota_exceeded no_local_storage closed_while_storing two_tabs)
# What the page adds: sound, the rat cue, the paused mark, the picture saved,
# the farewell's hint, the page in Danish.
vostek_web_cases(host_test CASES sound_round sound_idle sound_refused rat_cue_en rat_cue_da paused_mark picture_saved
                 farewell_desk language_da)
# The page on a phone by touch, with a gamepad, and hidden.
vostek_web_cases(anywhere_test CASES layouts hidden_page touch_game pad_game phone_card_en phone_card_da)
# The site as ./play.sh --web serves it, offline after one visit, a damaged
# cache, a new build, and storage refused.
vostek_web_cases(offline_test CASES offline_round damaged_cache new_build storage_refused)
# The page served by a real hall: a run shared and watched, the hall's own pages
# beside the offline copy, a worker of an earlier build, the question whether to
# share a placed round (in English and Danish), the watch player. The
# hall, its data files and the headless replay's pictures (replay_frame_at)
# come from the ci build (./test.sh builds it before this one).
set(VOSTEK_HALL_BUILD "${PROJECT_SOURCE_DIR}/build/ci" CACHE PATH "The native build whose vostek-hall the page's hall test runs")
vostek_web_cases(hall_test CASES shared_and_watched hall_pages_offline earlier_worker share_prompt
                 share_prompt_da watch_player
                 ARGS "${VOSTEK_HALL_BUILD}/hall/vostek-hall" "${VOSTEK_HALL_BUILD}/game" "${PROJECT_SOURCE_DIR}/tests/replays"
                      "${VOSTEK_HALL_BUILD}/tests/e2e/replay_frame_at")
# The hall's own pages: "/" in both languages with this week's table, a run's
# page with its tags and copy link, and its picture against the replay's frame.
vostek_web_cases(hall_pages_test CASES front_page run_page run_picture
                 ARGS "${VOSTEK_HALL_BUILD}/hall/vostek-hall" "${VOSTEK_HALL_BUILD}/game" "${PROJECT_SOURCE_DIR}/tests/replays"
                      "${VOSTEK_HALL_BUILD}/tests/hall/hall_runs")

# The page's own logic under `node --test`: the score storage with the game's
# merge (the score table functions built for Node), touch, the hold, the stick,
# the hall's answers.
file(GLOB web_unit_tests CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/tests/web/unit/*.test.mjs")
add_test(NAME web_unit COMMAND node --test ${web_unit_tests})
set_tests_properties(web_unit PROPERTIES TIMEOUT 120
                     ENVIRONMENT "VOSTEK_TABLE_MODULE=$<TARGET_FILE:vostek_table_node>")

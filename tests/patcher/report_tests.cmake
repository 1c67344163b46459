# Tests of the zip archiver and the match report, with readers of archives
# that are not ours (python3's zipfile, unzip).
add_executable(report_tests
  ${CMAKE_CURRENT_LIST_DIR}/archive_name_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/kept_reports_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/report_lines_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/zip_readers.cpp
  ${CMAKE_CURRENT_LIST_DIR}/zip_obj_test.cpp
)
target_link_libraries(report_tests PRIVATE patcher_report platform test_files GTest::gtest_main)
# The DISABLED_ tests are left out of the run (see zip_obj_test.cpp).
suite_discover_tests(report_tests TEST_FILTER "-*.DISABLED_*")

# The report against the game stand-in on a private X server and real IP and
# daytime servers on loopback.
add_executable(report_game_tests
  ${CMAKE_CURRENT_LIST_DIR}/match_report_writer_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/zip_readers.cpp
)
target_link_libraries(report_game_tests PRIVATE
  patcher_core patcher_report test_files test_game test_process test_servers test_x_main)
suite_discover_tests(report_game_tests)

# A match watched by the real patcher window (offscreen) against the game
# stand-in, ending in the report's archive.
find_package(Qt6 REQUIRED COMPONENTS Widgets)
add_executable(report_e2e_tests
  ${CMAKE_CURRENT_LIST_DIR}/match_report_e2e_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/zip_readers.cpp
)
target_link_libraries(report_e2e_tests PRIVATE patcher_form_fixture test_game test_servers test_x_main)
suite_discover_tests(report_e2e_tests)

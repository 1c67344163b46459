# The game-file features, the update check, the news page and window, the IP
# button, the links and the About box.
find_package(Qt6 REQUIRED COMPONENTS Widgets Test)

# The game-file actions on real files, also as a user who may not write the
# game's folder, on file systems without some calls and ended midway.
add_executable(launcher_game_files_probe ${CMAKE_CURRENT_LIST_DIR}/game_files_probe.cpp)
target_link_libraries(launcher_game_files_probe PRIVATE launcher_features_core)
add_executable(launcher_game_files_tests
  ${CMAKE_CURRENT_LIST_DIR}/game_files_test.cpp
  ${PROJECT_SOURCE_DIR}/tests/platform/child_program.cpp
)
target_link_libraries(launcher_game_files_tests PRIVATE
  launcher_features_core test_as_nobody test_files test_process GTest::gtest_main)
target_compile_definitions(launcher_game_files_tests PRIVATE
  GAME_FILES_PROBE_PATH="$<TARGET_FILE:launcher_game_files_probe>"
  REFUSE_FILE_CALLS_PATH="$<TARGET_FILE:refuse_file_calls>")
add_dependencies(launcher_game_files_tests launcher_game_files_probe refuse_file_calls)
suite_discover_tests(launcher_game_files_tests)

# The handlers, the news window and the About box with the loopback web
# server, in a private X server's process.
add_executable(launcher_features_tests
  ${CMAKE_CURRENT_LIST_DIR}/features_form_test.cpp
  ${PROJECT_SOURCE_DIR}/tests/platform/child_program.cpp
)
target_link_libraries(launcher_features_tests PRIVATE
  launcher_features test_files test_qt test_servers test_x_main Qt6::Test)
# The news window's picture case runs only under a memory cap, as the child
# of its own test, never as a test of its own.
suite_discover_tests(launcher_features_tests TEST_FILTER "-*.DISABLED_*")

# The scan of the news page's tags against the HTML parser itself.
find_package(PkgConfig REQUIRED)
pkg_check_modules(GUMBO REQUIRED IMPORTED_TARGET gumbo)
add_executable(launcher_news_markup_scan_tests ${CMAKE_CURRENT_LIST_DIR}/news_markup_scan_test.cpp)
target_link_libraries(launcher_news_markup_scan_tests PRIVATE
  launcher_features_core PkgConfig::GUMBO GTest::gtest_main)
suite_discover_tests(launcher_news_markup_scan_tests)

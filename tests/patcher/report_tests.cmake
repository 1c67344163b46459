# Tests of the zip archiver and the match report, with readers of archives
# that are not ours (python3's zipfile, unzip).
add_executable(report_tests
  ${CMAKE_CURRENT_LIST_DIR}/scratch_folder.cpp
  ${CMAKE_CURRENT_LIST_DIR}/zip_readers.cpp
  ${CMAKE_CURRENT_LIST_DIR}/zip_obj_test.cpp
)
target_link_libraries(report_tests PRIVATE patcher_report platform GTest::gtest_main)
gtest_discover_tests(report_tests)

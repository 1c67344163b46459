# The match report and the zip archiver that packs it: plain code without
# widgets, linked by the full edition and tested on its own.
find_package(PkgConfig REQUIRED)
pkg_check_modules(MINIZIP REQUIRED IMPORTED_TARGET minizip)

add_library(patcher_report STATIC
  ${CMAKE_CURRENT_LIST_DIR}/archive_name.cpp
  ${CMAKE_CURRENT_LIST_DIR}/kept_reports.cpp
  ${CMAKE_CURRENT_LIST_DIR}/match_report_writer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/report_lines.cpp
  ${CMAKE_CURRENT_LIST_DIR}/zip_archive_writer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/zip_obj.cpp
)
target_include_directories(patcher_report PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(patcher_report PUBLIC common platform suite_options PRIVATE PkgConfig::MINIZIP)

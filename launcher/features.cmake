# The game-file features, the update check, the links and the news page,
# without a window.
add_library(launcher_features_core STATIC
  frame_rate.cpp
  game_backup.cpp
  game_file_copy.cpp
  game_language.cpp
  ip_message.cpp
  links.cpp
  news_markup.cpp
  news_markup_scan.cpp
  news_parser_arena.cpp
  news_page.cpp
  update_check.cpp
)
target_link_libraries(launcher_features_core PUBLIC launcher_core common platform suite_options)
# The news page is read by a web browser's HTML parser.
find_package(PkgConfig REQUIRED)
pkg_check_modules(GUMBO REQUIRED IMPORTED_TARGET gumbo)
target_link_libraries(launcher_features_core PRIVATE PkgConfig::GUMBO)

# The news window, the About box and the handlers the main window calls.
add_library(launcher_features STATIC
  about_box.cpp
  feature_handlers.cpp
  news_window.cpp
)
set_target_properties(launcher_features PROPERTIES AUTOMOC ON)
target_link_libraries(launcher_features PUBLIC launcher_features_core platform_forms Qt6::Widgets)

# Windows programs built with mingw-w64 as part of the normal build: the Wine
# bridge and the Windows stand-ins of the tests. They run under Wine, so they
# are linked statically (no mingw DLLs to ship beside them).
#
#   suite_add_windows_program(<target>
#     OUTPUT <file name>            e.g. "Fifa07.exe"; default <target>.exe
#     SOURCES <file>...             .c and .cpp/.cc/.cxx, relative to the current source folder
#     [GUI]                         Windows subsystem (default: console)
#     [INCLUDE_DIRECTORIES <dir>...] the project's top folder is always searched
#     [DEFINITIONS <NAME[=value]>...]
#     [LINK_OPTIONS <option>...]    e.g. -Wl,--image-base=0x400000
#     [LIBRARIES <name>...]         e.g. user32 gdi32 (given as -l<name>)
#     [INSTALL_DESTINATIONS <dir>...])
#
# Makes the custom target <target> (part of "all") that builds
# ${CMAKE_CURRENT_BINARY_DIR}/<file name>. The full path is in the target's
# property WINDOWS_PROGRAM_FILE and in the variable <target>_FILE of the
# caller's scope, e.g. for a test's compile definitions:
#   target_compile_definitions(t PRIVATE X="$<TARGET_PROPERTY:<target>,WINDOWS_PROGRAM_FILE>")
#   add_dependencies(t <target>)

find_program(SUITE_MINGW_CC x86_64-w64-mingw32-gcc)
find_program(SUITE_MINGW_CXX x86_64-w64-mingw32-g++)
if(NOT SUITE_MINGW_CC OR NOT SUITE_MINGW_CXX)
  message(FATAL_ERROR "x86_64-w64-mingw32-gcc/g++ not found: install g++-mingw-w64-x86-64 (scripts/setup.sh)")
endif()

function(suite_add_windows_program target)
  cmake_parse_arguments(PARSE_ARGV 1 WP "GUI" "OUTPUT"
    "SOURCES;INCLUDE_DIRECTORIES;DEFINITIONS;LINK_OPTIONS;LIBRARIES;INSTALL_DESTINATIONS")
  if(NOT WP_SOURCES)
    message(FATAL_ERROR "suite_add_windows_program(${target}): no SOURCES")
  endif()
  if(NOT WP_OUTPUT)
    set(WP_OUTPUT "${target}.exe")
  endif()

  set(flags -O2 -Wall -Wextra)
  if(SUITE_WARNINGS_AS_ERRORS)
    list(APPEND flags -Werror)
  endif()
  foreach(dir ${PROJECT_SOURCE_DIR} ${WP_INCLUDE_DIRECTORIES})
    list(APPEND flags "-I${dir}")
  endforeach()
  foreach(def ${WP_DEFINITIONS})
    list(APPEND flags "-D${def}")
  endforeach()

  set(launcher)
  if(CCACHE_PROGRAM)
    set(launcher "${CCACHE_PROGRAM}")
  endif()

  set(objdir "${CMAKE_CURRENT_BINARY_DIR}/${target}.objects")
  set(objects)
  set(needsCxx FALSE)
  foreach(source ${WP_SOURCES})
    get_filename_component(source "${source}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
    get_filename_component(name "${source}" NAME)
    get_filename_component(ext "${source}" LAST_EXT)
    if(ext STREQUAL ".c")
      set(compiler "${SUITE_MINGW_CC}")
      set(standard -std=c11)
    else()
      set(compiler "${SUITE_MINGW_CXX}")
      set(standard -std=c++20)
      set(needsCxx TRUE)
    endif()
    set(object "${objdir}/${name}.obj")
    set(depfile "${objdir}/${name}.d")
    add_custom_command(
      OUTPUT "${object}"
      COMMAND ${CMAKE_COMMAND} -E make_directory "${objdir}"
      COMMAND ${launcher} "${compiler}" ${standard} ${flags} -MMD -MF "${depfile}" -c "${source}" -o "${object}"
      DEPENDS "${source}"
      DEPFILE "${depfile}"
      COMMENT "Building Windows object ${name}"
      VERBATIM COMMAND_EXPAND_LISTS)
    list(APPEND objects "${object}")
  endforeach()

  set(linker "${SUITE_MINGW_CC}")
  if(needsCxx)
    set(linker "${SUITE_MINGW_CXX}")
  endif()
  set(linkFlags -s -static -static-libgcc)
  if(needsCxx)
    list(APPEND linkFlags -static-libstdc++)
  endif()
  if(WP_GUI)
    list(APPEND linkFlags -mwindows)
  else()
    list(APPEND linkFlags -mconsole)
  endif()
  set(libraries)
  foreach(lib ${WP_LIBRARIES})
    list(APPEND libraries "-l${lib}")
  endforeach()

  set(output "${CMAKE_CURRENT_BINARY_DIR}/${WP_OUTPUT}")
  add_custom_command(
    OUTPUT "${output}"
    COMMAND "${linker}" ${linkFlags} ${WP_LINK_OPTIONS} ${objects} ${libraries} -o "${output}"
    DEPENDS ${objects}
    COMMENT "Linking Windows program ${WP_OUTPUT}"
    VERBATIM COMMAND_EXPAND_LISTS)
  add_custom_target(${target} ALL DEPENDS "${output}")
  set_target_properties(${target} PROPERTIES WINDOWS_PROGRAM_FILE "${output}")
  set(${target}_FILE "${output}" PARENT_SCOPE)

  foreach(destination ${WP_INSTALL_DESTINATIONS})
    install(PROGRAMS "${output}" DESTINATION "${destination}")
  endforeach()
endfunction()

# Copies a Windows program of the build beside a target's executable after
# each build of that target, for programs that look for it in their own folder
# (the Wine bridge):  suite_place_windows_program_beside(wine_bridge VennickGUI)
function(suite_place_windows_program_beside program target)
  add_dependencies(${target} ${program})
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E copy_if_different
      "$<TARGET_PROPERTY:${program},WINDOWS_PROGRAM_FILE>" "$<TARGET_FILE_DIR:${target}>"
    VERBATIM)
endfunction()

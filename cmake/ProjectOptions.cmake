# One INTERFACE target carries the language standard, warnings and defines;
# every target of the suite links it.
option(SUITE_WARNINGS_AS_ERRORS "Treat compiler warnings as errors" OFF)
option(SUITE_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)

if(NOT CMAKE_BUILD_TYPE AND NOT CMAKE_CONFIGURATION_TYPES)
  set(CMAKE_BUILD_TYPE RelWithDebInfo CACHE STRING "Build type" FORCE)
endif()

find_program(CCACHE_PROGRAM ccache)
if(CCACHE_PROGRAM)
  set(CMAKE_CXX_COMPILER_LAUNCHER "${CCACHE_PROGRAM}")
  set(CMAKE_C_COMPILER_LAUNCHER "${CCACHE_PROGRAM}")
endif()

# The game stand-in maps memory at fixed addresses, which needs position
# independent executables; Debian's compiler makes them by default.
set(CMAKE_POSITION_INDEPENDENT_CODE ON)

add_library(suite_options INTERFACE)
target_compile_features(suite_options INTERFACE cxx_std_20)
target_compile_options(suite_options INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wno-sign-conversion
  $<$<BOOL:${SUITE_WARNINGS_AS_ERRORS}>:-Werror>)
target_compile_definitions(suite_options INTERFACE _GNU_SOURCE QT_NO_KEYWORDS)
if(SUITE_SANITIZE)
  # GCC's maybe-uninitialized analysis gives false alarms inside the standard
  # library (std::regex) when the sanitizers instrument it.
  target_compile_options(suite_options INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer
    -Wno-maybe-uninitialized)
  target_link_options(suite_options INTERFACE -fsanitize=address,undefined)
endif()

# Where the install step lays out the suite: the launcher in the top folder,
# each tool in its own folder beside it.
set(SUITE_DIR_PATCHER  "Quaylet")
set(SUITE_DIR_REPLAY   "Reelwick")
set(SUITE_DIR_BOTPANEL "Vennick")
set(SUITE_DIR_MONITOR  "Pingrove")

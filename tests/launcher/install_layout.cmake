# Installs the build into a scratch folder and checks that the launcher
# finds its helper programs beside itself, as it does in the build:
#   cmake -DBUILD_DIR=<build> -DSCRATCH=<folder> -P install_layout.cmake
file(REMOVE_RECURSE "${SCRATCH}")
execute_process(
  COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${SCRATCH}"
  RESULT_VARIABLE result OUTPUT_QUIET)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "the install failed: ${result}")
endif()
set(missing)
foreach(file Harbinet07 ConsoleStart WineBridge.exe Reelwick/ReelwickRecorder Vennick/WineBridge.exe
    Pingrove/WineBridge.exe)
  if(NOT EXISTS "${SCRATCH}/${file}")
    list(APPEND missing "${file}")
  endif()
endforeach()
file(REMOVE_RECURSE "${SCRATCH}")
if(missing)
  message(FATAL_ERROR "not installed: ${missing}")
endif()

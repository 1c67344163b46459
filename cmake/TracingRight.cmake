# Reading and writing the game's memory needs the right to trace another
# process (the same user and, where kernel.yama.ptrace_scope is 1 or more,
# CAP_SYS_PTRACE). An install run as root gives it to the programs that
# open the game's memory; any other install leaves it out without a word.
# The component "TracingRight" holds only this step, so a user's own install
# can be followed by it alone as root.
function(suite_install_tracing_right target destination)
  if(NOT TARGET ${target})
    return()
  endif()
  install(CODE "
    set(_program \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${destination}/$<TARGET_FILE_NAME:${target}>\")
    execute_process(COMMAND id -u OUTPUT_VARIABLE _uid OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    find_program(_setcap setcap PATHS /usr/sbin /sbin NO_CACHE)
    if(_uid STREQUAL \"0\" AND _setcap)
      execute_process(COMMAND \"\${_setcap}\" cap_sys_ptrace=ep \"\${_program}\" RESULT_VARIABLE _result)
      if(_result EQUAL 0)
        message(STATUS \"Tracing right (cap_sys_ptrace=ep): \${_program}\")
      else()
        message(WARNING \"Could not give the tracing right to \${_program}\")
      endif()
    endif()
  " COMPONENT TracingRight)
endfunction()

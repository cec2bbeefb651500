# The lock-down drives the in-memory desktop, which exists only where the Windows shell does not.
if(NOT WIN32)
  ostrel_gui_test(lockdown_test lockdown_test.cpp)
endif()

# No Windows machine at hand: at least make sure the Windows backend of the desktop shell compiles.
find_program(OSTREL_MINGW_CXX x86_64-w64-mingw32-g++-posix)
if(OSTREL_MINGW_CXX)
  add_test(NAME desktop_shell_win_compiles
    COMMAND ${OSTREL_MINGW_CXX} -std=c++17 -fsyntax-only -Wall -Wextra -Werror
            -I${CMAKE_SOURCE_DIR}/kiosk ${CMAKE_SOURCE_DIR}/kiosk/desktop_shell_win.cpp)
elseif(NOT WIN32)
  message(STATUS "x86_64-w64-mingw32-g++-posix not found: the Windows desktop shell compile check is skipped")
  add_test(NAME desktop_shell_win_compiles
    COMMAND ${CMAKE_COMMAND} -E echo "x86_64-w64-mingw32-g++-posix not found")
  set_tests_properties(desktop_shell_win_compiles PROPERTIES DISABLED TRUE)
endif()

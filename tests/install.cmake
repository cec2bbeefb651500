# Installing and packaging as a workplace gets them: a DESTDIR install with its launchers and menu
# entries, the programs started from those on the virtual display, and the .deb.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
set(ostrel_install_env "OSTREL_BUILD_DIR=${CMAKE_BINARY_DIR}" "GDK_BACKEND=x11")
if(TARGET OstrelAdmin)
  list(APPEND ostrel_install_env "OSTREL_ADMIN=1")
endif()
foreach(case InstalledFiles LauncherRefusals LauncherStartsPrograms LauncherMessageBox DebianPackage)
  add_test(NAME install_${case} COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/install_test.py ${case})
  set_tests_properties(install_${case} PROPERTIES ENVIRONMENT "${ostrel_install_env}")
endforeach()
set_tests_properties(install_LauncherStartsPrograms install_LauncherMessageBox PROPERTIES RESOURCE_LOCK display)

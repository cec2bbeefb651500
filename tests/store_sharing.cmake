# The console's window beside the real kiosk and setup tool, all on one store.
ostrel_gui_test(store_sharing_test store_sharing_test.cpp)
target_link_libraries(store_sharing_test PRIVATE ostrel_admin)
add_dependencies(store_sharing_test Ostrel OstrelAdmin ostrel-setup ostrel_resources)

# The same with the console as a program of its own, driven from the keyboard like the kiosk.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
add_test(NAME shared_store_programs COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/shared_store_test.py)
set_tests_properties(shared_store_programs PROPERTIES ENVIRONMENT "OSTREL_BUILD_DIR=${CMAKE_BINARY_DIR};GDK_BACKEND=x11"
                     RESOURCE_LOCK display TIMEOUT 300)

# The console: its texts without a display, its windows under a virtual display on real store files.
ostrel_test(admin_text_test admin_text_test.cpp)
target_link_libraries(admin_text_test PRIVATE ostrel_admin_text)

foreach(area start staff file maint)
  ostrel_gui_test(admin_${area}_test admin_${area}_test.cpp)
  target_link_libraries(admin_${area}_test PRIVATE ostrel_admin)
endforeach()
# Help and the policy dialog read files staged in the run folder.
add_dependencies(admin_start_test ostrel_resources)
add_dependencies(admin_maint_test ostrel_resources)

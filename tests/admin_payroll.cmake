# The console's payroll: the report dialog and the holidays dialog under a virtual display, on real
# store files and real output files in temporary folders.
foreach(area payroll printview holiday)
  ostrel_gui_test(admin_${area}_test admin_${area}_test.cpp)
  target_link_libraries(admin_${area}_test PRIVATE ostrel_admin)
endforeach()

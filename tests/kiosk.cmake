# The kiosk window under a virtual display, on real store files in temporary folders.
foreach(page punch logs system)
  ostrel_gui_test(kiosk_${page}_test kiosk_${page}_test.cpp)
endforeach()
# Help opens the help file built into the run folder.
add_dependencies(kiosk_system_test ostrel_resources)

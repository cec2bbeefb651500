# The kiosk window under a virtual display, on real store files in temporary folders.
ostrel_gui_test(kiosk_punch_test kiosk_punch_test.cpp)
# The shared dialogs call back into the kiosk for its About details: the kiosk library comes again after them.
target_link_libraries(kiosk_punch_test PRIVATE ostrel_dialogs ostrel_kiosk)

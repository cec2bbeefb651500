# The shared dialogs and the kiosk's help file; both read files staged in the run folder.
ostrel_gui_test(dialogs_test dialogs_test.cpp)
add_dependencies(dialogs_test ostrel_resources)
ostrel_gui_test(help_test help_test.cpp)
add_dependencies(help_test ostrel_resources)

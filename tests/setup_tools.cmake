# The setup tool's backup, check and payroll commands, driven as a user runs them.
ostrel_test(setup_store_test setup_store_test.cpp)
add_dependencies(setup_store_test ostrel-setup)
ostrel_test(setup_payroll_test setup_payroll_test.cpp)
add_dependencies(setup_payroll_test ostrel-setup)

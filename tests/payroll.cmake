ostrel_test(payroll_test payroll_test.cpp)

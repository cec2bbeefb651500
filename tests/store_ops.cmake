ostrel_test(db_ops_test db_ops_test.cpp)
ostrel_test(csv_test csv_test.cpp)
ostrel_test(changewatch_test changewatch_test.cpp)

ostrel_test(db_ops_test db_ops_test.cpp)

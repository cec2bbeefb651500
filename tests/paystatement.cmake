# The pay statement and its file names, plain text logic shared by the console and the setup tool.
ostrel_test(paystatement_test paystatement_test.cpp)

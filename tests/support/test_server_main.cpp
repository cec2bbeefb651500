// The test run's shared PostgreSQL server: made and started before the store tests, stopped and removed after.
//   ostrel_test_server up|down FOLDER
#include "tests/support/test_server.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv)
{
    const std::string command = argc == 3 ? argv[1] : "";
    if (command == "up")
        return TestServer::setUpShared(argv[2]);
    if (command == "down")
        return TestServer::tearDownShared(argv[2]);
    std::fprintf(stderr, "usage: ostrel_test_server up|down FOLDER\n");
    return 2;
}

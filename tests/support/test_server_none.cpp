// Windows: no throwaway PostgreSQL server (initdb and pg_ctl run as a Unix user); the cases on a
// server are left out of the Windows runs, and a test that still asks for one fails plainly.
#include "tests/support/test_server.h"

#include <cstdio>
#include <cstdlib>

namespace {

[[noreturn]] void noServer()
{
    std::fprintf(stderr, "no throwaway PostgreSQL server on this platform\n");
    std::exit(1);
}

}

TestServer::TestServer(Durability) { noServer(); }
TestServer::TestServer(Existing, std::string folder) : folder_(std::move(folder)) {}
TestServer::~TestServer() = default;
TestServer& TestServer::shared() { noServer(); }
std::string TestServer::uri(const std::string&) const { noServer(); }
std::string TestServer::newDatabase() { noServer(); }
void TestServer::dropDatabase(const std::string&) { noServer(); }
bool TestServer::stop() { noServer(); }
bool TestServer::start() { noServer(); }
bool TestServer::admin(const std::string&) const { noServer(); }
int TestServer::setUpShared(const std::string&) { noServer(); }
int TestServer::tearDownShared(const std::string&) { noServer(); }
void TestServer::make(Durability) { noServer(); }
int TestServer::pgCtl(const std::string&) const { noServer(); }

#pragma once

#include "tests/support/temp_folder.h"

#include <cstdlib>
#include <string>

namespace vocara::test {

// A private certificate authority made with the openssl program for this test run: ca.pem,
// server.pem/.key (localhost, 127.0.0.1), other.pem/.key (other.example), client.pem/.key
// (a client certificate it signed) and rogue.pem/.key (one another authority signed).
class TestAuthority
{
public:
    TestAuthority()
    {
        const std::string script =
            std::string(std::getenv("VOCARA_TEST_SOURCE_DIR")) + "/tests/support/make_test_ca.sh";
        m_made = std::system(("'" + script + "' '" + m_folder.path().string() + "'").c_str()) == 0;
    }
    bool made() const { return m_made; }
    std::string file(const std::string &name) const { return (m_folder / name).string(); }

private:
    TempFolder m_folder;
    bool m_made = false;
};

} // namespace vocara::test

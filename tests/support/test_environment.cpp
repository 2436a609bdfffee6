#include <cstdlib>

namespace {

// Tests never reach the desktop's keyring of whoever runs them: the settings they save stay in
// their own registry store. The keyring tests start a keyring of their own and lift this.
const bool secretServiceOff = [] {
    ::setenv("VOCARA_SECRET_SERVICE", "off", 0);
    return true;
}();

} // namespace

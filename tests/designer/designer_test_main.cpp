#include <QApplication>

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <string>

int main(int argc, char **argv)
{
    // Widgets are driven offscreen unless a display was asked for.
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // Settings the tests save never reach the keyring of whoever runs them.
    ::setenv("VOCARA_SECRET_SERVICE", "off", 0);
    // What the designer keeps for the user (trusted flows, logs) goes to a folder of the run's.
    std::string userFolder;
    if (!std::getenv("VOCARA_USER_DIR")) {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "vocara-user-XXXXXX").string();
        if (::mkdtemp(pattern.data())) {
            userFolder = pattern;
            ::setenv("VOCARA_USER_DIR", userFolder.c_str(), 1);
        }
    }
    QApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    if (!userFolder.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(userFolder, ignored);
    }
    return result;
}

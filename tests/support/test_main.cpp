#include "PrivateHome.h"
#include "PrivateObjectDump.h"

#include <QApplication>
#include <clocale>
#include <gtest/gtest.h>

// Every test executable gets a QApplication on the offscreen platform, so
// widget and font code behaves as it does in the program.
int main(int argc, char** argv)
{
    // Main windows open the loopback listener; tests run many at once.
    if (!qEnvironmentVariableIsSet("TARNIVELLE_LISTENER_PORT"))
        qputenv("TARNIVELLE_LISTENER_PORT", "0");
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The call links the private home into every test executable, so no
    // test writes into the user's own folders (settings, caches, Documents).
    (void)privateHome();
    ::testing::InitGoogleTest(&argc, argv);
    const PrivateObjectDump dump;
    QApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    return RUN_ALL_TESTS();
}

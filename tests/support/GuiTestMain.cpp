#include <gtest/gtest.h>

#include <QApplication>

// GUI tests share one QApplication; the platform comes from QT_QPA_PLATFORM (offscreen in CTest).
int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // As the program does, so tests can open the web view module.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}

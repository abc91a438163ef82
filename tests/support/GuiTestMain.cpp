#include <gtest/gtest.h>

#include <QApplication>

// GUI tests share one QApplication; the platform comes from QT_QPA_PLATFORM (offscreen in CTest).
int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}

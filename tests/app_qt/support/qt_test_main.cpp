// The same QApplication test main as the runtime's GUI tests.
#include "../../runtime_qt/support/qt_test_main.cpp"

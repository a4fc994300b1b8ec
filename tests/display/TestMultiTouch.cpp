#include "support/TestMain.h"
class TestMultiTouch : public QObject {
    Q_OBJECT
};
VELK_TEST_MAIN(TestMultiTouch)
#include "TestMultiTouch.moc"

// Placeholder until this area's tests land.
#include <QtTest>

class TstSecondsvalue : public QObject
{
    Q_OBJECT
};

QTEST_GUILESS_MAIN(TstSecondsvalue)
#include "tst_secondsvalue.moc"

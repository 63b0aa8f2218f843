// Placeholder until this area's tests land.
#include <QtTest>

class TstWavinspection : public QObject
{
    Q_OBJECT
};

QTEST_GUILESS_MAIN(TstWavinspection)
#include "tst_wavinspection.moc"

// Placeholder until this area's tests land.
#include <QtTest>

class TstCreateproject : public QObject
{
    Q_OBJECT
};

QTEST_GUILESS_MAIN(TstCreateproject)
#include "tst_createproject.moc"

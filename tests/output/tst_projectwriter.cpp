// Placeholder until this area's tests land.
#include <QtTest>

class TstProjectwriter : public QObject
{
    Q_OBJECT
};

QTEST_GUILESS_MAIN(TstProjectwriter)
#include "tst_projectwriter.moc"

// Placeholder until this area's tests land.
#include <QtTest>

class TstTracktable : public QObject
{
    Q_OBJECT
};

QTEST_GUILESS_MAIN(TstTracktable)
#include "tst_tracktable.moc"

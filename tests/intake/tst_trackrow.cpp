// Placeholder until this area's tests land.
#include <QtTest>

class TstTrackrow : public QObject
{
    Q_OBJECT
};

QTEST_GUILESS_MAIN(TstTrackrow)
#include "tst_trackrow.moc"

// Placeholder until this area's tests land.
#include <QtTest>

class TstNumbertexts : public QObject
{
    Q_OBJECT
};

QTEST_GUILESS_MAIN(TstNumbertexts)
#include "tst_numbertexts.moc"

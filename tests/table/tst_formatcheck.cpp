// Placeholder until this area's tests land.
#include <QtTest>

class TstFormatcheck : public QObject
{
    Q_OBJECT
};

QTEST_GUILESS_MAIN(TstFormatcheck)
#include "tst_formatcheck.moc"

// The toolkit's own texts follow a Japanese locale: a file dialog's buttons read Japanese, as the
// program's texts beside them do; other locales keep the toolkit's English, and nothing is loaded.
#include "window/qttranslations.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QPushButton>
#include <QTranslator>
#include <QtTest>

using namespace Qt::StringLiterals;

class TstQtTranslations : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QLocale::setDefault(QLocale::c()); }
    void fileDialogButtons_data();
    void fileDialogButtons();
    // Each row starts from the toolkit's English.
    void cleanup() { qDeleteAll(qApp->findChildren<QTranslator*>()); }
};

void TstQtTranslations::fileDialogButtons_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<bool>("installed");
    QTest::addColumn<QString>("cancel");

    QTest::newRow("C: English") << QLocale::c() << false << u"Cancel"_s;
    QTest::newRow("en_US: English") << QLocale(QLocale::English, QLocale::UnitedStates) << false << u"Cancel"_s;
    QTest::newRow("ja_JP: Japanese") << QLocale(QLocale::Japanese, QLocale::Japan) << true << u"キャンセル"_s;
}

void TstQtTranslations::fileDialogButtons()
{
    QFETCH(QLocale, locale);
    QFETCH(bool, installed);
    QFETCH(QString, cancel);

    QCOMPARE(installQtTranslations(*qApp, locale), installed);
    // The toolkit's own dialog, as the desktop's may not be there.
    QFileDialog dialog(nullptr, u"x"_s);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    auto* buttons = dialog.findChild<QDialogButtonBox*>();
    QVERIFY(buttons);
    QCOMPARE(buttons->button(QDialogButtonBox::Cancel)->text(), cancel);
    const QString open = buttons->button(QDialogButtonBox::Open)->text();
    QCOMPARE(open.contains(u"開く"_s), installed);
}

QTEST_MAIN(TstQtTranslations)
#include "tst_qttranslations.moc"

// Loaded into the packaged program (LD_PRELOAD) by the package check, so the program under test is
// the very binary the package installs, with nothing added to it. Once the window lists the expected
// number of rows it writes what the user would see to a report, presses Create when asked, and quits.
//
// Environment: TREMVALE_PROBE_OUT   the report, one "key<TAB>value" line each (UTF-8)
//              TREMVALE_PROBE_ROWS  how many rows to wait for (at most ten seconds)
//              TREMVALE_PROBE_CREATE=1      press "作 成" and report the status after it
//              TREMVALE_PROBE_SCREENSHOT    also save the window as a PNG there
#include <QApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QLabel>
#include <QListView>
#include <QPixmap>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

namespace {

QWidget* mainWindow()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->objectName() == QStringLiteral("Form1") && widget->isVisible())
            return widget;
    }
    return nullptr;
}

int rowCount(const QWidget* window)
{
    const auto* list = window ? window->findChild<QListView*>(QStringLiteral("List1")) : nullptr;
    return list ? list->model()->rowCount() : -1;
}

void report(QWidget* window)
{
    QFile out(qEnvironmentVariable("TREMVALE_PROBE_OUT"));
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        QCoreApplication::exit(3);
        return;
    }
    const auto line = [&out](const QString& key, const QString& value) {
        out.write((key + u'\t' + value + u'\n').toUtf8());
    };
    if (!window) {
        line(QStringLiteral("error"), QStringLiteral("no window"));
        QCoreApplication::exit(2);
        return;
    }
    const auto* list = window->findChild<QListView*>(QStringLiteral("List1"));
    for (int row = 0; row < list->model()->rowCount(); ++row)
        line(QStringLiteral("row"), list->model()->index(row, list->modelColumn()).data().toString());
    const auto* status = window->findChild<QLabel*>(QStringLiteral("StatusLine"));
    line(QStringLiteral("status"), status->text());
    if (qEnvironmentVariable("TREMVALE_PROBE_CREATE") == QStringLiteral("1")) {
        window->findChild<QPushButton*>(QStringLiteral("jikkou"))->click();
        line(QStringLiteral("created"), status->text());
        line(QStringLiteral("tooltip"), status->toolTip());
    }
    const QString screenshot = qEnvironmentVariable("TREMVALE_PROBE_SCREENSHOT");
    if (!screenshot.isEmpty())
        window->grab().save(screenshot, "PNG");
    out.close();
    QCoreApplication::exit(0);
}

// The program takes its command-line files after this is set up, so the probe waits for the rows.
void startProbe()
{
    const int expectedRows = qEnvironmentVariableIntValue("TREMVALE_PROBE_ROWS");
    auto* poll = new QTimer(QCoreApplication::instance());
    const QDeadlineTimer deadline(10000);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, expectedRows, deadline] {
        QWidget* window = mainWindow();
        if (rowCount(window) != expectedRows && !deadline.hasExpired())
            return;
        poll->stop();
        report(window);
    });
    poll->start(50);
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(startProbe)

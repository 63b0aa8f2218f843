// Peak resident memory of a full drop into the real window, less that of the empty window, per row.
#include "benchsupport.h"

#include "table/tracktable.h"
#include "window/form1.h"

#include <QApplication>
#include <QListView>
#include <QMimeData>
#include <QUrl>

#include <cstdio>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    // The drop's file list is the platform's data, made before the empty window is measured so
    // that only what the window keeps is counted.
    const int rows = TrackTable::MaxRows;
    QList<QUrl> urls;
    for (const QString& path : corpusPaths(rows))
        urls.append(QUrl::fromLocalFile(path));
    QMimeData dropped;
    dropped.setUrls(urls);
    urls.clear();

    Form1 window(scratchDir());
    window.show();
    QApplication::processEvents();
    window.repaint();
    QApplication::processEvents();
    const qint64 emptyKiB = peakResidentKiB();

    window.AddDroppedFiles(&dropped);
    QApplication::processEvents();
    window.repaint();
    QApplication::processEvents();
    const qint64 fullKiB = peakResidentKiB();

    const auto* list1 = window.findChild<QListView*>(QStringLiteral("List1"));
    const int shown = list1 ? list1->model()->rowCount() : 0;
    if (shown != rows) {
        std::fprintf(stderr, "the drop left %d rows instead of %d\n", shown, rows);
        return 1;
    }
    const double perRow = static_cast<double>(fullKiB - emptyKiB) * 1024.0 / rows;
    std::printf("peak RSS empty window: %lld KiB\n", static_cast<long long>(emptyKiB));
    std::printf("peak RSS after %d-row drop: %lld KiB\n", rows, static_cast<long long>(fullKiB));
    std::printf("per row: %.0f bytes (goal < 2048): %s\n", perRow, perRow < 2048 ? "met" : "NOT met");
    return 0;
}

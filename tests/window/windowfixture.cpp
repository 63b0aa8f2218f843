/*
 * Builds a real main window over a temporary folder for each test, feeds it files through
 * synthetic drag and drop events, and reads back what its widgets show. The window and the folder
 * live from init() to cleanup(), so the helpers that use them work only between those two calls.
 * Widgets are found by object name at each call rather than cached, and the row, click and
 * selection helpers all go through list(). A helper that cannot prepare its file or reach the
 * track table ends the run with qFatal, since it has a value to return and QVERIFY would only
 * leave a void function.
 */
#include "windowfixture.h"

#include <QAbstractProxyModel>
#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QDropEvent>
#include <QLabel>
#include <QListView>
#include <QMimeData>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>
#include <QUrl>
#include <QtTest>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// The object name's number of the list that shows each column, in TrackTable::Column order.
constexpr int ListNumbers[TrackTable::ColumnCount] = {1, 2, 7, 3, 4, 5, 6, 8};

} // namespace

void WindowFixture::initTestCase()
{
    QLocale::setDefault(QLocale::c());
}

void WindowFixture::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_programDir = m_dir->filePath(u"program"_s);
    QVERIFY(QDir().mkpath(m_programDir));
    // One fixture object serves all tests of a class, so boxes recorded by the previous test would
    // otherwise still be counted.
    m_boxes.clear();
    m_window = std::make_unique<Form1>(m_programDir);
    m_window->show();
    m_window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
}

void WindowFixture::cleanup()
{
    // The window goes first because it was built on a path inside the folder that the next line
    // deletes.
    m_window.reset();
    m_dir.reset();
}

const TrackTable& WindowFixture::table() const
{
    // The lists show the table through a proxy, so the model has to be unwrapped; row numbers in a
    // list are the proxy's and need not match the table's.
    const auto* proxy = qobject_cast<const QAbstractProxyModel*>(list(TrackTable::Name)->model());
    const auto* tracks = proxy ? qobject_cast<const TrackTable*>(proxy->sourceModel()) : nullptr;
    if (!tracks)
        qFatal("List1 shows no track table");
    return *tracks;
}

QString WindowFixture::filePath(const QString& name) const
{
    return m_dir->filePath(name);
}

QString WindowFixture::wav(const QString& name, const WavShape& shape)
{
    const QString path = filePath(name);
    if (!writeWav(path, shape))
        qFatal("cannot write a test file");
    return path;
}

QString WindowFixture::wav16(const QString& name, int hundredths)
{
    // 1920 bytes of audio per hundredth of a second at 16 bits, 48000 Hz, stereo.
    return wav(name, pcmShape(16, 48000, 2, 1920 * hundredths));
}

QString WindowFixture::sparseWav(const QString& name, qint16 bits, qint32 rate, qint32 dataSize)
{
    WavShape shape = pcmShape(bits, rate, 2, dataSize);
    shape.dataBytes = 0;
    const QString path = filePath(name);
    // The sum is made in 64 bits because a dataSize near the qint32 limit plus the 44 header bytes
    // would overflow.
    if (!writeSparse(path, wavBytes(shape), 44 + qint64(dataSize)))
        qFatal("cannot write a sparse test file");
    return path;
}

void WindowFixture::drop(const QStringList& paths, QWidget* target)
{
    QMimeData data;
    QList<QUrl> urls;
    for (const QString& path : paths)
        urls.append(QUrl::fromLocalFile(path));
    data.setUrls(urls);
    dropData(target ? target : m_window.get(), data);
}

void WindowFixture::dropData(QWidget* target, const QMimeData& data)
{
    // Both events are sent synchronously, so data may live on the caller's stack. The drop follows
    // even if the enter event was not accepted.
    QDragEnterEvent enter(QPoint(4, 4), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    QDropEvent event(QPointF(4, 4), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

// Call this before the action that opens the box: a modal box blocks its caller, and the timer
// then fires inside the box's own loop. Each call looks once, so a box opened later needs another
// call.
void WindowFixture::closeNextMessageBox()
{
    QTimer::singleShot(0, this, [this] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<QMessageBox*>(widget);
            if (!box || !box->isVisible())
                continue;
            // Recorded before the click, which may close and destroy the box.
            m_boxes.append({box->windowTitle(), box->text(), box->icon(), int(box->buttons().size())});
            box->button(QMessageBox::Ok) ? box->button(QMessageBox::Ok)->click() : box->reject();
        }
    });
}

QListView* WindowFixture::list(TrackTable::Column column) const
{
    // The column's value is an index into ListNumbers: value 2 gives 7, hence "List7".
    return m_window->findChild<QListView*>(u"List"_s + QString::number(ListNumbers[column]));
}

QStringList WindowFixture::column(TrackTable::Column column) const
{
    const QListView* view = list(column);
    QStringList texts;
    for (int row = 0; row < view->model()->rowCount(); ++row)
        texts.append(view->model()->index(row, view->modelColumn()).data().toString());
    return texts;
}

QStringList WindowFixture::shownRows() const
{
    QList<QStringList> columns;
    qsizetype rowCount = 0;
    for (int c = TrackTable::Name; c <= TrackTable::Rate; ++c) {
        columns.append(column(TrackTable::Column(c)));
        // Lists may differ in length; the longest sets the row count, so a missing cell shows up
        // instead of being cut off.
        rowCount = std::max(rowCount, columns.last().size());
    }
    QStringList rows;
    for (qsizetype row = 0; row < rowCount; ++row) {
        QStringList texts;
        for (const QStringList& shown : columns)
            texts.append(row < shown.size() ? shown.at(row) : u"<none>"_s);
        rows.append(texts.join(u" | "_s));
    }
    return rows;
}

int WindowFixture::selectedRow(TrackTable::Column column) const
{
    const QModelIndexList selected = list(column)->selectionModel()->selectedIndexes();
    return selected.isEmpty() ? -1 : selected.first().row();
}

QAccessibleTableInterface* WindowFixture::accessibleTable(TrackTable::Column column) const
{
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(list(column));
    return iface ? iface->tableInterface() : nullptr;
}

void WindowFixture::clickRow(TrackTable::Column column, int row)
{
    QListView* view = list(column);
    const QModelIndex index = view->model()->index(row, view->modelColumn());
    // visualRect() is relative to the viewport, so a row scrolled out of sight would put the click
    // outside it.
    view->scrollTo(index);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(index).center());
}

QLabel* WindowFixture::label(const char* name) const
{
    return m_window->findChild<QLabel*>(QString::fromLatin1(name));
}

QString WindowFixture::labelText(const char* name) const
{
    return label(name)->text();
}

QLabel* WindowFixture::statusLabel() const
{
    const auto* bar = m_window->findChild<QStatusBar*>(u"StatusBar1"_s);
    return bar ? bar->findChild<QLabel*>() : nullptr;
}

QString WindowFixture::statusText() const
{
    const QLabel* status = statusLabel();
    // A missing label yields a text that fails a comparison readably instead of a null
    // dereference.
    return status ? status->text() : u"<no status label>"_s;
}

QPushButton* WindowFixture::button(const char* name) const
{
    return m_window->findChild<QPushButton*>(QString::fromLatin1(name));
}

void WindowFixture::press(const char* name)
{
    QTest::mouseClick(button(name), Qt::LeftButton);
}

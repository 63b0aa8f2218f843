// What every window test shares: a fresh shown window per test, WAV files in a temporary folder,
// drops as the desktop shell sends them, and the controls read back by the names users know.
// A test class derives from it and gets its start-up and clean-up.
#pragma once

#include "table/tracktable.h"
#include "window/form1.h"

#include "testfiles.h"
#include "wavbuilder.h"

#include <QList>
#include <QMessageBox>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

using namespace Qt::StringLiterals;

class QAccessibleTableInterface;
class QLabel;
class QListView;
class QMimeData;
class QPushButton;
class QWidget;

// Status texts the window tests expect, exactly as the user reads them.
inline const QString ReadyText = u"DVD_VideoのWavデータです。プロジェクトファイルが作成できます! "_s;
inline const QString NotDvdText =
    u"DVD_VideoのWavデータ(24Bit/96kHz,24Bit/48kHz,16Bit/48kHz)ではないものがあります。終了して､やり直してください! "_s;
inline const QString ErrorText = u"エラーが発生！やり直してください"_s;
inline const QString DropHint = u"フォームの上にWAVファイルをドラッグ＆ドロップしてください"_s;
inline const QString NotUniformText = u"Wavファイルが揃っていません！Bit・S_周波数をチェック！"_s;

// Texts written in a table row as one, separated by blanks: "b.wav a.wav" -> {"b.wav", "a.wav"}.
inline QStringList words(const QString& spaced)
{
    return spaced.split(u' ', Qt::SkipEmptyParts);
}

// A message box as the window showed it.
struct SeenBox
{
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    int buttonCount = 0;
};

class WindowFixture : public QObject
{
    Q_OBJECT

private slots:
    // Numbers and texts in the C locale, whatever the machine's.
    void initTestCase();
    // Before each test: a new window over an empty program folder, shown and active; after it, both gone.
    void init();
    void cleanup();

protected:
    Form1& window() const { return *m_window; }
    // The one model every list shows a column of.
    const TrackTable& table() const;
    QString programDir() const { return m_programDir; }
    QString filePath(const QString& name) const;

    QString wav(const QString& name, const WavShape& shape);
    // A 16-bit 48000 Hz stereo file of the given hundredths of a second.
    QString wav16(const QString& name, int hundredths);
    // A file of the given format whose audio is only a length: no disk is spent on it.
    QString sparseWav(const QString& name, qint16 bits, qint32 rate, qint32 dataSize);

    // Drops the files on target (the window when none), the drag entering first as from the shell.
    void drop(const QStringList& paths, QWidget* target = nullptr);
    void dropData(QWidget* target, const QMimeData& data);
    // Closes the next modal message box as soon as the nested event loop runs, recording it in boxes().
    void closeNextMessageBox();
    const QList<SeenBox>& boxes() const { return m_boxes; }

    // The list that shows a column (List1 for Name, ..., the hidden List8 for Fullpath).
    QListView* list(TrackTable::Column column) const;
    QStringList column(TrackTable::Column column) const;
    // The seven shown columns row by row, each row's texts joined by " | " as they stand in the lists:
    // "a.wav | 00:00:01:50 | 1.5 | 0 | 288044 | 16 | 48000". A list that lacks the row shows "<none>".
    QStringList shownRows() const;
    int selectedRow(TrackTable::Column column) const;
    // The list's table as a screen reader is offered it.
    QAccessibleTableInterface* accessibleTable(TrackTable::Column column) const;
    void clickRow(TrackTable::Column column, int row);

    QLabel* label(const char* name) const;
    QString labelText(const char* name) const;
    QLabel* statusLabel() const;
    QString statusText() const;
    QPushButton* button(const char* name) const;
    // A left click on the named button, as the user presses it.
    void press(const char* name);

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_programDir;
    std::unique_ptr<Form1> m_window;
    QList<SeenBox> m_boxes;
};

// The main window: shows the track table, the totals and the status, and binds user actions.
#pragma once

#include <QMainWindow>
#include <QString>

class QCheckBox;
class QFont;
class QGroupBox;
class QLabel;
class QListView;
class QMimeData;
class QPushButton;
class TrackTable;

class Form1 : public QMainWindow
{
    Q_OBJECT

public:
    // programDir is where Create writes its files (the program passes its own directory).
    explicit Form1(const QString& programDir, QWidget* parent = nullptr);

    // The one status text of the window and its font size in points.
    struct StatusLine
    {
        QString text;
        int pointSize = 10;
    };
    StatusLine statusLine() const { return m_status; }

    // The whole intake of one drop: files become rows at the end of the table, then the totals and
    // the Create state are refreshed. Data without a file list only refreshes them.
    void AddDroppedFiles(const QMimeData* dropped);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int px(int twips) const;
    QRect twipRect(int left, int top, int width, int height) const;
    QLabel* addLabel(QWidget* parent, const QString& name, const QString& text, const QRect& geometry);
    QPushButton* addButton(QWidget* parent, const QString& name, const QString& text, const QRect& geometry);
    QListView* addList(QWidget* parent, int number, int column, const QRect& geometry);
    QFont interfaceFont() const;
    double layoutScale() const;
    void acceptDropsEverywhere();

    void InitWindow();
    // advice, when given, explains the status further in its tool tip and accessible description.
    void setStatusText(const QString& text, const QString& advice = {});
    void setStatusPointSize(int points);
    void setCreateEnabled(bool enabled);
    void showTotals();
    void showTotalsAdvice();
    void bindKeys();
    void setReadingOrder();
    void applyFormatJudgement();
    void showRejection(const QString& text);

    void SyncSelection();
    void SyncScroll(int topRow);
    void DeleteRow();
    void MoveRowUp();
    void MoveRowDown();
    void moveRow(int from, int to);
    void elapsedFollowsList1();
    void CreateProject();
    void QuitProgram();

    QString m_programDir;
    double m_layoutScale = 1.0; // px() grows the whole layout by this when the texts need it
    TrackTable* m_table = nullptr;
    StatusLine m_status;
    bool m_editing = false; // our own selection changes must not run SyncSelection again

    QGroupBox* m_frame1 = nullptr;
    QGroupBox* m_frame2 = nullptr;
    QGroupBox* m_frame3 = nullptr;
    QLabel* m_count = nullptr;
    QLabel* m_time = nullptr;
    QLabel* m_size = nullptr;
    QCheckBox* m_check1 = nullptr;
    QLabel* m_label14 = nullptr;
    QPushButton* m_create = nullptr;
    QPushButton* m_quit = nullptr;
    QPushButton* m_delete = nullptr;
    QPushButton* m_up = nullptr;
    QPushButton* m_down = nullptr;
    QLabel* m_statusLabel = nullptr;
    // Indexed by TrackTable::Column: m_lists[Name] is List1, m_lists[Fullpath] is the hidden List8.
    QListView* m_lists[8] = {};
};

// The main window: shows the track table, the totals and the status, and binds user actions.
#pragma once

#include <QMainWindow>
#include <QString>

class QAction;
class QCheckBox;
class QGroupBox;
class QLabel;
class QMimeData;
class QPushButton;
class TrackLists;
class TrackTable;
class TwipLayout;

class Form1 : public QMainWindow
{
    Q_OBJECT

public:
    // programDir is where Create writes its files (the program passes its own directory).
    explicit Form1(const QString& programDir, QWidget* parent = nullptr);

    // The whole intake of one drop: files become rows at the end of the table, then the totals and
    // the Create state are refreshed. Data without a file list only refreshes them.
    void AddDroppedFiles(const QMimeData* dropped);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QGroupBox* addFrame(QWidget* parent, const QString& name, const QString& accessibleName, const QRect& geometry);
    QLabel* addLabel(QWidget* parent, const QString& name, const QString& text, const QRect& geometry);
    QPushButton* addButton(QWidget* parent, const QString& name, const QString& text, const QRect& geometry);
    void addColumnHeaders(QWidget* tableFrame, const TwipLayout& layout);
    void addStatusBar(const TwipLayout& layout);
    void acceptDropsEverywhere();
    void bindKeys();
    void addConvertAction();
    void addDiscAction();
    void setReadingOrder();

    void InitWindow();
    // advice, when given, explains the status further in its tool tip and accessible description.
    void setStatusText(const QString& text, const QString& advice = {});
    void setStatusPointSize(int points);
    void showTotals();
    void applyFormatJudgement();
    void showRejection(const QString& text);

    void openConvertDialog();
    void openDiscDialog();
    void afterConversion();
    void onDeleteClicked();
    void onCreateClicked();
    void QuitProgram();

    QString m_programDir;
    TrackTable* m_table = nullptr;
    TrackLists* m_lists = nullptr;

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
    QAction* m_convert = nullptr;
    QAction* m_disc = nullptr;
};

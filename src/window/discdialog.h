// The dialog that makes the audio-only DVD-Video from the track table: its choices, the estimate, the
// progress of a run and its one-line result. The table is only read.
#pragma once

#include "disc/discrunner.h"

#include <QDialog>
#include <QString>

class QButtonGroup;
class QCheckBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class TrackTable;

class DiscDialog : public QDialog
{
    Q_OBJECT

public:
    // programDir is where the project file's picture "MyVScene.BMP" is looked for.
    DiscDialog(const TrackTable* table, const QString& programDir, QWidget* parent = nullptr);
    // A run still going is stopped: nothing is left behind.
    ~DiscDialog() override;

    bool isRunning() const { return m_runner.isRunning(); }

public slots:
    // Closing the dialog while it works stops the run first.
    void reject() override;

private:
    void buildControls();
    void describe(QWidget* widget, const char* objectName, const QString& name, const QString& description);
    QPushButton* addButton(const char* objectName, const QString& caption, const QString& description);
    QLabel* addCaption(const QString& text, QWidget* buddy);
    VideoSystem system() const;
    void updateEstimate();
    void updateButtons();
    void onStartClicked();
    void onFinished(const DiscResult& result);

    const TrackTable* m_table;
    QButtonGroup* m_systems = nullptr;
    QLineEdit* m_picture = nullptr;
    QPushButton* m_browsePicture = nullptr;
    QLineEdit* m_folder = nullptr;
    QPushButton* m_browseFolder = nullptr;
    QCheckBox* m_iso = nullptr;
    QLabel* m_estimate = nullptr;
    QProgressBar* m_progress = nullptr;
    QLabel* m_result = nullptr;
    QPushButton* m_start = nullptr;
    QPushButton* m_close = nullptr;

    // Last, so it is the first member to go; the destructor has stopped it before that.
    DiscRunner m_runner;
};

// The dialog that makes the audio-only DVD-Video from the track table: its choices, the estimate, the
// progress of a run and its one-line result. The table is only read.
#pragma once

#include "convert/tracktags.h"
#include "disc/discburner.h"
#include "disc/discrunner.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QHash>
#include <QString>
#include <QTimer>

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
    // programDir is where the project file's picture "MyVScene.BMP" is looked for; copyTags, by path, what
    // a conversion knew of copies that carry no tags of their own.
    DiscDialog(const TrackTable* table, const QString& programDir, const QHash<QString, TrackTags>& copyTags = {},
               QWidget* parent = nullptr);
    // A run still going is stopped: nothing is left behind.
    ~DiscDialog() override;

    // Making the disc or burning it.
    bool isRunning() const { return m_runner.isRunning() || m_burner.isRunning(); }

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
    // The song menu's pages in the dialog's font, headed by the disc's name, on the chosen picture.
    DiscMenu drawMenu(const QList<DiscTrack>& sources, VideoSystem videoSystem) const;
    void updateButtons();
    void onStartClicked();
    void onFinished(const DiscResult& result);
    void onBurnClicked();
    void onDrivesFound(const QList<BurnDrive>& drives);
    void onBurnFinished(const BurnResult& result);
    // The run's clock, step line and progress from nought.
    void startClock();
    void growForResult();
    // A label that shows a value says it to screen readers as its name; its description says what it is.
    static void showValue(QLabel* label, const QString& value, const QString& empty);
    void showStep(const QString& text);
    void showTime();
    void updateVolumeLabel();
    // The disc's name when the user has not given one: the first track's album, else the folder's name.
    QString defaultDiscName() const;

    const TrackTable* m_table;
    QButtonGroup* m_systems = nullptr;
    QButtonGroup* m_menuStart = nullptr;
    QLineEdit* m_picture = nullptr;
    QPushButton* m_browsePicture = nullptr;
    QLineEdit* m_folder = nullptr;
    QPushButton* m_browseFolder = nullptr;
    QLineEdit* m_name = nullptr;
    QLabel* m_volumeLabel = nullptr;
    QCheckBox* m_iso = nullptr;
    QLabel* m_estimate = nullptr;
    QProgressBar* m_progress = nullptr;
    QLabel* m_step = nullptr;
    QLabel* m_result = nullptr;
    QPushButton* m_openFolder = nullptr;
    QPushButton* m_burn = nullptr;
    QPushButton* m_start = nullptr;
    QPushButton* m_close = nullptr;

    QString m_album;          // the first track's album tag, read once
    QString m_artist;         // and its artist, for the generated picture
    bool m_nameGiven = false; // the user typed a name: the folder no longer names the disc
    QString m_stepText;       // what runs now
    double m_fraction = 0;    // of the whole run
    QElapsedTimer m_runTime;  // since 作成
    QTimer m_tick;            // the step line's clock while a run goes
    QString m_finishedFolder; // of the last disc made
    QString m_finishedIso;    // and its image, when one was made
    bool m_findingDrives = false;

    // Last, so they are the first members to go; the destructor has stopped them before that.
    DiscBurner m_burner;
    DiscRunner m_runner;
};

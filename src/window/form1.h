// The main window: shows the track table, the totals and the status, and binds user actions.
#pragma once

#include "convert/conversionlist.h"
#include "convert/convertrunner.h"

#include <QHash>
#include <QMainWindow>
#include <QString>
#include <QStringList>

class ConvertOffer;
class QAction;
class QCheckBox;
class QCloseEvent;
class QLabel;
class QMimeData;
class QPushButton;
class TrackLists;
class TrackTable;
class TwipLayout;
struct WindowControl;

class Form1 : public QMainWindow
{
    Q_OBJECT

public:
    // Create writes its files into programDir (the program passes its own directory) when that is
    // writable, else into the folder "Tremvale" in documentsLocation (the user's documents folder).
    explicit Form1(const QString& programDir, const QString& documentsLocation = {}, QWidget* parent = nullptr);

    // The whole intake of one drop: files become rows at the end of the table, then the totals and
    // the Create state are refreshed. Data without a file list only refreshes them.
    void AddDroppedFiles(const QMimeData* dropped);
    // The same intake for files named on the command line, as full paths in the order given.
    void AddFiles(const QStringList& paths);
    // How files are read for the conversion, by the offer after a drop and by the conversion dialog; tests
    // give a probe they hold until they release it.
    void setConversionProbe(ConversionList::Probe probe) { m_probe = std::move(probe); }
    // How the conversion dialog converts; tests give converters they hold in the middle of a file.
    void setConverters(Converters converters) { m_converters = std::move(converters); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    // During a disc run the close box asks first whether to stop it.
    void closeEvent(QCloseEvent* event) override;

private:
    void addControls(QWidget* client, const TwipLayout& layout);
    QWidget* addControl(QWidget* container, const WindowControl& control, const TwipLayout& layout);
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

    // files: added to the dialog's list after the table's rows it offers.
    void openConvertDialog(QStringList files = {});
    void offerConversion(const QStringList& leftOver);
    void showConvertOffer(const QStringList& convertible, bool worthOffering);
    void withdrawConvertOffer();
    // The status bar's offers as the table and the last drop now stand.
    void updateStatusOffers();
    void openDiscDialog();
    void afterConversion(const QList<ConvertedFile>& copies);
    void onDeleteClicked();
    void onCreateClicked();
    void QuitProgram();

    QString m_programDir;
    QString m_documentsLocation;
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
    QPushButton* m_convertOfferButton = nullptr;
    ConversionList::Probe m_probe = probeFile;
    Converters m_converters;
    // The album and artist a conversion knew of copies that carry no tags (a cue sheet's), by path.
    QHash<QString, TrackTags> m_copyTags;
    QPushButton* m_discOfferButton = nullptr;
    bool m_converting = false;       // the conversion dialog is open
    ConvertOffer* m_offer = nullptr; // the reading of the last drop's left-over files, while it runs
    QStringList m_offered;           // the files the button adds to the conversion, in drop order
    QAction* m_convert = nullptr;
    QAction* m_disc = nullptr;
};

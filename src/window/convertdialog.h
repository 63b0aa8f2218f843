// The dialog that converts files to a DVD-Video format on worker threads and puts the copies into
// the track table in place of their sources.
#pragma once

#include "convert/conversionlist.h"
#include "convert/convertrunner.h"

#include <QDialog>
#include <QList>
#include <QString>
#include <QStringList>

class QButtonGroup;
class QCheckBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTreeView;
class TrackTable;

class ConvertDialog : public QDialog
{
    Q_OBJECT

public:
    // Offers the table's rows whose format differs from the target; the table takes the copies.
    // Added files are read with probe and converted with converters.
    explicit ConvertDialog(TrackTable* table, QWidget* parent = nullptr, ConversionList::Probe probe = probeFile,
                           Converters converters = {});
    // A run still going is stopped and waited for: no thread outlives the dialog.
    ~ConvertDialog() override;

    // Adds files to convert after the offered rows (a file already listed is not listed twice).
    void addFiles(const QStringList& paths);
    bool isConverting() const { return m_list.isRunning(); }

public slots:
    // Closing the dialog while it converts stops the conversion first.
    void reject() override;

signals:
    // Converted files took their places in the table: its totals and format judgement are due, as
    // after a drop. copies tells what the conversion knew of each: tags the copies do not carry.
    void tableChanged(const QList<ConvertedFile>& copies);

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void buildControls();
    void describe(QWidget* widget, const char* objectName, const QString& name, const QString& description);
    QPushButton* addButton(const char* objectName, const QString& caption, const QString& description);
    QLabel* addCaption(const QString& text, QWidget* buddy);
    DvdTarget target() const;
    void showTarget(DvdTarget target);
    void listChanged();
    void updateButtons();
    QString outputFolder() const;

    void onTargetClicked();
    void onAddClicked();
    void onBrowseClicked();
    void onStartClicked();
    void startConversion();
    void finishConversion();

    TrackTable* m_table;
    ConversionList m_list;
    bool m_folderChosen = false;
    bool m_stopping = false; // a stop was asked for and the run has not ended yet

    QTreeView* m_files = nullptr;
    QPushButton* m_add = nullptr;
    QButtonGroup* m_targets = nullptr;
    QCheckBox* m_join = nullptr;
    QLineEdit* m_folder = nullptr;
    QPushButton* m_browse = nullptr;
    QProgressBar* m_progress = nullptr;
    QPushButton* m_start = nullptr;
    QPushButton* m_close = nullptr;

    // Last, so it is the first member to go; the destructor has stopped it before that.
    ConvertRunner m_runner;
};

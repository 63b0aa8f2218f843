// The list of files to convert, as a table of file, format found and state: which of the track
// table's rows are offered, the files added to them, the target a set starts with, the jobs a run
// takes and the results it brings back. A dialog shows it in a view and only wires the controls.
#pragma once

#include "audiodecoder.h"
#include "convertfile.h"
#include "cuesheet.h"
#include "detachedcalls.h"
#include "dvdtarget.h"
#include "sourceformat.h"
#include "tracktags.h"

#include <QAbstractTableModel>
#include <QList>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

// A file to convert, and the table row it stands in when it came from the table.
struct ConversionItem
{
    QString path;
    int tableRow = -1; // the table row the file is shown in; -1 for a file added only for converting
    friend bool operator==(const ConversionItem&, const ConversionItem&) = default;
};

// A row of the track table as the list is given it: its file and the format its header gives,
// known without reading the file again (none for a row formed without a header).
struct TableRow
{
    ConversionItem source;
    std::optional<SourceFormat> format;
};

struct ConvertedFile
{
    ConversionItem source;
    QString outputPath;
    // What the source's tags, or its cue sheet, said of it: the copy itself carries none.
    TrackTags tags = {};
};

class ConversionList : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column
    {
        FileColumn,
        FormatColumn,
        StateColumn,
        ColumnCount
    };

    // Reads a file's format, a cue sheet's images included; may block for as long as the decoding
    // library takes.
    using Probe = FormatProbe;
    static constexpr std::chrono::milliseconds DefaultProbeTimeout{5000};

    explicit ConversionList(Probe probe = probeFile, QObject* parent = nullptr);
    // Probes still running are left to finish on their own; their answers go nowhere.
    ~ConversionList() override;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    // DisplayRole for every column; ToolTipRole and AccessibleDescriptionRole give the full path of
    // a file (of a cue track: its sheet and its image) and the whole state text. A cue track shows its
    // title, else its track number.
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // Every row of the track table, in order. Rows in another format than the target are offered;
    // until the user chooses a target, the first row decides it.
    void setTableRows(const QList<TableRow>& rows);
    // Adds files after the offered rows; a file already listed is not listed twice. Each is read off
    // this thread and shows as being read meanwhile. Nothing is added while a run is going.
    // A cue sheet (".cue") becomes one row per audio track, each a span of its image. Once every file
    // added together has been read, those whose tags give a track number are put in disc and track
    // order; the others keep their places. A file with a title tag is converted to "NN title.wav".
    void addFiles(const QStringList& paths);

    DvdTarget target() const { return m_target; }
    // The user's choice: from now on no file moves the target. Offers the rows for it.
    void chooseTarget(DvdTarget target);
    // Whether rows whose audio runs on into the next row's are converted as one stream (on unless the
    // user turns it off): the tracks of one image in a row, and an album's files in a row (the same
    // format, and the same album, album artist and disc, else the same folder, with consecutive track
    // numbers from the tags or the file names). Only where the rate changes: a filter then carries
    // the music across the cut. Such rows say so in their tool tip.
    void setJoining(bool on);
    bool joining() const { return m_joining; }
    // How long a file may take to be read before it is marked as not answering.
    void setProbeTimeout(std::chrono::milliseconds timeout) { m_probeTimeout = timeout; }

    ConversionItem source(int row) const { return m_rows.at(row).source; }
    // Where the copies go unless another folder is chosen: beside the first file; empty for an
    // empty list.
    QString defaultFolder() const;
    // The folder a run writes into: the one chosen (with the system's separators or not), the
    // default one when that is blank.
    QString outputFolder(const QString& chosen) const;
    // A row that a run would convert: read, not unreadable, not converted yet.
    bool hasWork() const;
    bool isRunning() const { return m_running; }

    // Starts a run of the rows with work into outputFolder(folder): their jobs, in list order. An
    // empty answer starts nothing.
    QList<ConvertJob> startRun(const QString& folder);
    void setJobStarted(int job);
    void setJobResult(int job, const ConvertResult& result);
    // Ends the run with the results in job order; answers the files converted, for the table.
    QList<ConvertedFile> finishRun(const QList<ConvertResult>& results);
    // Per file finishRun answered, why it did not reach the table (empty when it did).
    void setIntakeReasons(const QStringList& reasons);

signals:
    // The list moved the target itself (the first file chose it).
    void targetChanged(DvdTarget target);

private:
    enum class Reading
    {
        Pending,      // the probe has not answered yet
        Read,         // the format is known (or, for a table row without a header, not needed)
        Unreadable,   // the file cannot be decoded, or its cue sheet or track is refused (see refusal)
        NotAnswering, // the probe did not answer in time
    };
    struct Row
    {
        quint64 id = 0;    // names the row to a probe's late answer
        quint64 batch = 0; // the files added together, which are ordered together; 0 for table rows
        ConversionItem source;
        Reading reading = Reading::Read;
        std::optional<SourceFormat> format;
        QString refusal; // why an unreadable row cannot be converted; empty: the file is no audio
        // A track of a cue sheet: the sheet and the title it shows; empty for a whole file.
        QString sheetPath;
        QString title;
        QString note; // said of the sheet on its first track: the audio before it is left out
        // What the job converts: the span of the file and the copy's name (empty: the file's own).
        qint64 startFrame = 0;
        qint64 frameCount = ConvertJob::AllFrames;
        QString outputBaseName;
        TrackTags tags;
        bool running = false;
        std::optional<ConvertResult> result; // of the last run that took the file
        QString intakeReason;                // why its converted copy did not reach the table

        bool done() const { return result && result->succeeded(); }
        bool tried() const { return result.has_value(); }
    };
    // What reading an added file found: a sheet's tracks, or a file's format and tags.
    struct ProbeAnswer
    {
        std::optional<SourceFormat> format;
        TrackTags tags;
        std::optional<CueSheet> sheet;
    };

    QString stateText(const Row& row) const;
    // Whether row k's audio runs on into row k + 1's, so a run converts the two as one stream.
    bool joinsNext(int row) const;
    bool joins(const Row& first, const Row& second) const;
    int rowOf(quint64 id) const;
    void emitRowChanged(int row);
    void startProbe(const Row& row);
    void probeAnswered(quint64 id, const ProbeAnswer& answer);
    void probeTimedOut(quint64 id);
    void expandSheet(int row, const CueSheet& sheet);
    // Puts the rows of a batch read to the end in track order.
    void orderBatch(quint64 batch);
    void offerTableRows();
    // The first file decides the target while the user has not: the table's first row, else the
    // first file added to an empty list once it has been read.
    void decideTarget();
    void setTarget(DvdTarget target);

    Probe m_probe;
    std::chrono::milliseconds m_probeTimeout = DefaultProbeTimeout;
    QList<TableRow> m_table;
    QList<Row> m_rows;
    QList<quint64> m_runRows;       // the row each job of the current run converts
    QList<quint64> m_convertedRows; // the rows whose copies the last run handed to the table
    quint64 m_nextId = 1;
    quint64 m_nextBatch = 1;
    quint64 m_firstAdded = 0; // the added file that decides the target, 0 for none
    DvdTarget m_target;
    bool m_targetSettled = false; // chosen by the user, or used by a run: no file moves it any more
    bool m_running = false;
    bool m_joining = true;
    // Last, so it is the first member to go: answers still on their way find nobody.
    DetachedCalls m_calls;
};

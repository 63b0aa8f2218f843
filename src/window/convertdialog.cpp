/*
 * Runs a dialog that converts audio files to one of three DVD formats and puts the finished copies
 * into the track table. The list model m_list holds the files, the target and the join setting;
 * the controls pass the user's choices to it and are redrawn from its signals. A run goes from
 * startRun, which makes the jobs, through m_runner's worker threads, whose queued signals update
 * rows and progress, to finishConversion, which applies the results to the table and emits
 * tableChanged. While isConverting() holds, adding files and changing settings are blocked, and
 * the start button serves as the stop button.
 */
#include "convertdialog.h"

#include "bridge/tableconversion.h"
#include "dropaction.h"
#include "intake/dropintake.h"
#include "table/tracktable.h"
#include "window/texts.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDir>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeView>
#include <QVBoxLayout>

#include <utility>

namespace {

constexpr int ProgressSteps = 1000;
constexpr DvdTarget Targets[] = {DvdTarget::Pcm16_48, DvdTarget::Pcm24_48, DvdTarget::Pcm24_96};

QString targetObjectName(DvdTarget target)
{
    switch (target) {
    case DvdTarget::Pcm16_48:
        return QStringLiteral("target16_48");
    case DvdTarget::Pcm24_48:
        return QStringLiteral("target24_48");
    case DvdTarget::Pcm24_96:
        return QStringLiteral("target24_96");
    }
    // Reached only by a value outside the three cases; the button would then have an empty object
    // name.
    return {};
}

} // namespace

// The table is only pointed to and is used again when a run ends, so it must outlive every run.
// The controls are built before the list's signals are connected, because showTarget and
// listChanged use them at once.
ConvertDialog::ConvertDialog(TrackTable* table, QWidget* parent, ConversionList::Probe probe, Converters converters)
    : QDialog(parent), m_table(table), m_list(std::move(probe)), m_runner(std::move(converters))
{
    setObjectName(WindowTexts::ConvertTitle);
    setWindowTitle(WindowTexts::ConvertTitle);
    setAccessibleName(WindowTexts::ConvertTitle);
    setAccessibleDescription(WindowTexts::ConvertActionDescription);
    buildControls();

    // Every signal comes from a worker thread and is queued to this one, so the window stays
    // responsive and every control is touched by its own thread only.
    connect(&m_runner, &ConvertRunner::fileStarted, &m_list, &ConversionList::setJobStarted);
    connect(&m_runner, &ConvertRunner::fileFinished, &m_list, &ConversionList::setJobResult);
    connect(&m_runner, &ConvertRunner::progress, this, [this](double fraction) {
        if (isConverting())
            m_progress->setValue(int(fraction * ProgressSteps + 0.5));
    });
    // reject() ends a run itself while this signal may still be queued. The isConverting() test
    // keeps the late signal from finishing the same run twice.
    connect(&m_runner, &ConvertRunner::finished, this, [this] {
        if (isConverting())
            finishConversion();
    });

    connect(&m_list, &ConversionList::targetChanged, this, &ConvertDialog::showTarget);
    // The folder follows the first file and the buttons what is left to do, whatever changed the list.
    connect(&m_list, &ConversionList::rowsInserted, this, &ConvertDialog::listChanged);
    connect(&m_list, &ConversionList::rowsRemoved, this, &ConvertDialog::listChanged);
    connect(&m_list, &ConversionList::dataChanged, this, &ConvertDialog::listChanged);
    m_list.setTableRows(tableRows(*m_table));
    // Both calls are made outright because the list may hold its first target and rows without
    // having emitted a signal; without this one no radio button need be checked.
    showTarget(m_list.target());
    listChanged();
}

ConvertDialog::~ConvertDialog()
{
    // The threads must have ended before m_runner and m_list are destroyed. Unlike reject(), this
    // does not apply a run's results to the table.
    m_runner.cancel();
    m_runner.wait();
}

// A control without a caption of its own: its name for screen readers, and what it does or holds.
void ConvertDialog::describe(QWidget* widget, const char* objectName, const QString& name, const QString& description)
{
    widget->setObjectName(QString::fromLatin1(objectName));
    widget->setAccessibleName(name);
    widget->setAccessibleDescription(description);
    widget->setToolTip(description);
}

QPushButton* ConvertDialog::addButton(const char* objectName, const QString& caption, const QString& description)
{
    auto* button = new QPushButton(caption, this);
    describe(button, objectName, caption, description);
    // Enter in the folder field must not press a button.
    button->setAutoDefault(false);
    return button;
}

// A caption whose text is also its name, naming the control beside or below it.
QLabel* ConvertDialog::addCaption(const QString& text, QWidget* buddy)
{
    auto* label = new QLabel(text, this);
    label->setAccessibleName(text);
    label->setBuddy(buddy);
    return label;
}

void ConvertDialog::buildControls()
{
    auto* layout = new QVBoxLayout(this);

    m_add = addButton("addFiles", WindowTexts::ConvertAdd, WindowTexts::ConvertAddDescription);
    m_files = new QTreeView(this);
    describe(m_files, "convertFiles", WindowTexts::ConvertFiles, WindowTexts::ConvertFilesDescription);
    m_files->setModel(&m_list);
    m_files->setRootIsDecorated(false);
    m_files->setUniformRowHeights(true);
    m_files->setSelectionMode(QAbstractItemView::NoSelection);
    m_files->header()->setStretchLastSection(true);
    m_files->setColumnWidth(ConversionList::FileColumn, 240);
    m_files->setColumnWidth(ConversionList::FormatColumn, 170);
    // The caption names the list below it; the add button sits at the caption's end.
    auto* filesRow = new QHBoxLayout;
    filesRow->addWidget(addCaption(WindowTexts::ConvertFiles, m_files));
    filesRow->addStretch();
    filesRow->addWidget(m_add);
    layout->addLayout(filesRow);
    layout->addWidget(m_files, 1);

    auto* targetBox = new QGroupBox(WindowTexts::ConvertTarget, this);
    targetBox->setObjectName(QStringLiteral("convertTarget"));
    targetBox->setAccessibleName(WindowTexts::ConvertTarget);
    auto* targetRow = new QHBoxLayout(targetBox);
    m_targets = new QButtonGroup(this);
    for (const DvdTarget target : Targets) {
        auto* choice = new QRadioButton(targetText(target), targetBox);
        choice->setObjectName(targetObjectName(target));
        choice->setAccessibleName(targetText(target));
        // The enum value serves as the button's id, so target() can cast checkedId() back and
        // showTarget can look the button up.
        m_targets->addButton(choice, int(target));
        targetRow->addWidget(choice);
    }
    targetRow->addStretch();
    layout->addWidget(targetBox);

    m_join = new QCheckBox(WindowTexts::ConvertJoin, this);
    describe(m_join, "joinTracks", WindowTexts::ConvertJoin, WindowTexts::ConvertJoinDescription);
    // Set before toggled is connected below, so taking the list's own setting does not send it
    // back to the list.
    m_join->setChecked(m_list.joining());
    layout->addWidget(m_join);

    m_folder = new QLineEdit(this);
    describe(m_folder, "outputFolder", WindowTexts::ConvertFolder, WindowTexts::ConvertFolderDescription);
    m_browse = addButton("browseFolder", WindowTexts::ConvertBrowse, WindowTexts::ConvertBrowseDescription);
    auto* folderRow = new QHBoxLayout;
    folderRow->addWidget(addCaption(WindowTexts::ConvertFolder, m_folder));
    folderRow->addWidget(m_folder, 1);
    folderRow->addWidget(m_browse);
    layout->addLayout(folderRow);

    m_progress = new QProgressBar(this);
    describe(m_progress, "convertProgress", WindowTexts::ConvertProgress, WindowTexts::ConvertProgressDescription);
    m_progress->setRange(0, ProgressSteps);
    m_progress->setValue(0);
    auto* progressRow = new QHBoxLayout;
    progressRow->addWidget(addCaption(WindowTexts::ConvertProgress, m_progress));
    progressRow->addWidget(m_progress, 1);
    layout->addLayout(progressRow);

    m_start = addButton("convert", WindowTexts::ConvertStart, WindowTexts::ConvertStartDescription);
    m_close = addButton("close", WindowTexts::ConvertClose, WindowTexts::ConvertCloseDescription);
    auto* buttonRow = new QHBoxLayout;
    buttonRow->addStretch();
    buttonRow->addWidget(m_start);
    buttonRow->addWidget(m_close);
    layout->addLayout(buttonRow);

    // Files dropped anywhere on the dialog are added; the folder field would otherwise take them as text.
    for (QWidget* child : findChildren<QWidget*>())
        child->setAcceptDrops(false);
    // The loop above has to come after the last control is created. findChildren searches all
    // levels, so it also reaches inner widgets such as the file list's viewport, and their drops
    // pass up to the dialog.
    setAcceptDrops(true);

    // idClicked is not emitted by setChecked, so showTarget can follow the list without choosing
    // the target again.
    connect(m_targets, &QButtonGroup::idClicked, this, &ConvertDialog::onTargetClicked);
    connect(m_join, &QCheckBox::toggled, this, [this](bool on) { m_list.setJoining(on); });
    // textEdited reports typing only. The setText in listChanged does not emit it, so following
    // the first file never counts as the user's choice.
    connect(m_folder, &QLineEdit::textEdited, this, [this] { m_folderChosen = true; });
    connect(m_add, &QPushButton::clicked, this, &ConvertDialog::onAddClicked);
    connect(m_browse, &QPushButton::clicked, this, &ConvertDialog::onBrowseClicked);
    connect(m_start, &QPushButton::clicked, this, &ConvertDialog::onStartClicked);
    // Escape and the window's close button also end in reject(), so a running conversion is
    // stopped the same way on each path.
    connect(m_close, &QPushButton::clicked, this, &ConvertDialog::reject);

    resize(720, 440);
}

DvdTarget ConvertDialog::target() const
{
    // checkedId() is -1 when nothing is checked; the constructor's showTarget call rules that out
    // before the user can click.
    return DvdTarget(m_targets->checkedId());
}

void ConvertDialog::showTarget(DvdTarget target)
{
    // button() returns null for an unknown id, so target must be one of the values in Targets.
    m_targets->button(int(target))->setChecked(true);
}

// Until the user picks one, the folder follows the first file.
void ConvertDialog::listChanged()
{
    if (!m_folderChosen)
        m_folder->setText(QDir::toNativeSeparators(m_list.defaultFolder()));
    updateButtons();
}

void ConvertDialog::updateButtons()
{
    const bool converting = isConverting();
    const QString caption = converting ? WindowTexts::ConvertStop : WindowTexts::ConvertStart;
    m_start->setText(caption);
    m_start->setAccessibleName(caption);
    // During a run the button stays enabled until a stop is requested; otherwise it needs at least
    // some work in the list.
    m_start->setEnabled(converting ? !m_stopping : m_list.hasWork());
    for (QWidget* control : {static_cast<QWidget*>(m_add), static_cast<QWidget*>(m_join),
                             static_cast<QWidget*>(m_folder), static_cast<QWidget*>(m_browse)})
        control->setEnabled(!converting);
    for (QAbstractButton* choice : m_targets->buttons())
        choice->setEnabled(!converting);
}

QString ConvertDialog::outputFolder() const
{
    return m_list.outputFolder(m_folder->text());
}

void ConvertDialog::onTargetClicked()
{
    m_list.chooseTarget(target());
}

void ConvertDialog::addFiles(const QStringList& paths)
{
    if (!isConverting())
        m_list.addFiles(paths);
}

void ConvertDialog::onAddClicked()
{
    const int rows = m_list.rowCount();
    // The file dialog opens in the folder of the last listed file: with three rows that is
    // source(2). An empty list has no such row, so the start folder is left to Qt.
    const QString start = rows == 0 ? QString() : QFileInfo(m_list.source(rows - 1).path).absolutePath();
    addFiles(QFileDialog::getOpenFileNames(this, WindowTexts::ConvertAddTitle, start, WindowTexts::ConvertAddFilter));
}

void ConvertDialog::onBrowseClicked()
{
    const QString folder = QFileDialog::getExistingDirectory(this, WindowTexts::ConvertFolderTitle, outputFolder());
    // A cancelled dialog returns an empty path. Leaving here keeps both the folder and whether it
    // still follows the first file.
    if (folder.isEmpty())
        return;
    m_folderChosen = true;
    m_folder->setText(QDir::toNativeSeparators(folder));
}

void ConvertDialog::onStartClicked()
{
    if (!isConverting()) {
        startConversion();
        return;
    }
    // The threads see the request within a block; the button waits for them to report.
    m_runner.cancel();
    // Disables the button until finishConversion clears the flag, so a stop is requested once per
    // run.
    m_stopping = true;
    updateButtons();
}

void ConvertDialog::startConversion()
{
    const QList<ConvertJob> jobs = m_list.startRun(m_folder->text());
    // Without jobs the runner is not started, so no finished signal is needed to bring the
    // controls back.
    if (jobs.isEmpty())
        return;
    m_progress->setValue(0);
    updateButtons();
    m_runner.start(jobs);
}

void ConvertDialog::finishConversion()
{
    // Cleared before updateButtons, which would otherwise leave the button's state to a stop that
    // is over. Both the finished signal and reject() lead here, in each case with the threads
    // done, so results() is complete.
    m_stopping = false;
    const QList<ConvertedFile> converted = m_list.finishRun(m_runner.results());
    if (!converted.isEmpty()) {
        // The table is changed first and its reasons go back to the list; only then are the
        // offered rows read again, and listeners hear of the change last.
        m_list.setIntakeReasons(applyConversions(*m_table, converted));
        // The copies changed the rows the table offers for another target.
        m_list.setTableRows(tableRows(*m_table));
        emit tableChanged(converted);
    }
    updateButtons();
}

void ConvertDialog::reject()
{
    // Closing blocks until the threads stop. Their queued signals have not been delivered by then,
    // so finishConversion is called directly and takes the outcome from the runner, letting files
    // already converted still reach the table.
    if (isConverting()) {
        m_runner.cancel();
        m_runner.wait();
        finishConversion();
    }
    QDialog::reject();
}

void ConvertDialog::dragEnterEvent(QDragEnterEvent* event)
{
    if (isConverting())
        event->ignore();
    else
        takeWithoutMoving(event);
}

void ConvertDialog::dragMoveEvent(QDragMoveEvent* event)
{
    // Checked on each move as well as on entry, since a run can end while the drag is over the
    // dialog.
    if (isConverting())
        event->ignore();
    else
        takeWithoutMoving(event);
}

void ConvertDialog::dropEvent(QDropEvent* event)
{
    // addFiles would refuse the paths anyway, but ignoring the event also tells the drag's source
    // that nothing was taken.
    if (isConverting()) {
        event->ignore();
        return;
    }
    takeWithoutMoving(event);
    addFiles(droppedPaths(event->mimeData()));
}

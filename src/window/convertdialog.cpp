#include "convertdialog.h"

#include "convert/audiosource.h"
#include "convert/texts.h"
#include "dropaction.h"
#include "intake/dropintake.h"
#include "table/tracktable.h"
#include "window/texts.h"

#include <QButtonGroup>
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
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace {

enum FileColumn
{
    FileColumnName,
    FileColumnFormat,
    FileColumnState,
};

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
    return {};
}

} // namespace

ConvertDialog::ConvertDialog(TrackTable* table, QWidget* parent) : QDialog(parent), m_table(table)
{
    setObjectName(WindowTexts::ConvertTitle);
    setWindowTitle(WindowTexts::ConvertTitle);
    setAccessibleName(WindowTexts::ConvertTitle);
    setAccessibleDescription(WindowTexts::ConvertActionDescription);
    buildControls();

    // Every signal comes from a worker thread and is queued to this one, so the window stays
    // responsive and every control is touched by its own thread only.
    connect(&m_runner, &ConvertRunner::fileStarted, this, [this](int job) {
        if (m_converting)
            showState(m_run.at(job), ConvertTexts::StateRunning);
    });
    connect(&m_runner, &ConvertRunner::fileFinished, this, [this](int job, const ConvertResult& result) {
        if (!m_converting)
            return;
        m_items[m_run.at(job)].result = result;
        showState(m_run.at(job), stateOf(m_items.at(m_run.at(job))));
    });
    connect(&m_runner, &ConvertRunner::progress, this, [this](double fraction) {
        if (m_converting)
            m_progress->setValue(int(fraction * ProgressSteps + 0.5));
    });
    connect(&m_runner, &ConvertRunner::finished, this, [this] {
        if (m_converting)
            finishConversion();
    });

    // The set is made like the first row when that is a DVD-Video format; else the first file decides.
    const SourceFormat first = m_table->rowCount() > 0
                                   ? probeFile(m_table->text(TrackTable::Fullpath, 0)).value_or(SourceFormat())
                                   : SourceFormat();
    setTarget(startTarget(*m_table, first));
    offerTableRows();
}

ConvertDialog::~ConvertDialog()
{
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
    m_files = new QTreeWidget(this);
    describe(m_files, "convertFiles", WindowTexts::ConvertFiles, WindowTexts::ConvertFilesDescription);
    m_files->setHeaderLabels(
        {WindowTexts::ConvertFileColumn, WindowTexts::ConvertFormatColumn, WindowTexts::ConvertStateColumn});
    m_files->setRootIsDecorated(false);
    m_files->setUniformRowHeights(true);
    m_files->setSelectionMode(QAbstractItemView::NoSelection);
    m_files->header()->setStretchLastSection(true);
    m_files->setColumnWidth(FileColumnName, 240);
    m_files->setColumnWidth(FileColumnFormat, 170);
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
        m_targets->addButton(choice, int(target));
        targetRow->addWidget(choice);
    }
    targetRow->addStretch();
    layout->addWidget(targetBox);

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
    setAcceptDrops(true);

    connect(m_targets, &QButtonGroup::idClicked, this, &ConvertDialog::onTargetClicked);
    connect(m_folder, &QLineEdit::textEdited, this, [this] { m_folderChosen = true; });
    connect(m_add, &QPushButton::clicked, this, &ConvertDialog::onAddClicked);
    connect(m_browse, &QPushButton::clicked, this, &ConvertDialog::onBrowseClicked);
    connect(m_start, &QPushButton::clicked, this, &ConvertDialog::onStartClicked);
    connect(m_close, &QPushButton::clicked, this, &ConvertDialog::reject);

    resize(720, 440);
}

ConvertDialog::Item ConvertDialog::makeItem(const ConversionSource& source) const
{
    const std::optional<SourceFormat> format = probeFile(source.path);
    return Item{source, format ? formatText(*format) : QString(), std::nullopt, QString()};
}

DvdTarget ConvertDialog::target() const
{
    return DvdTarget(m_targets->checkedId());
}

void ConvertDialog::setTarget(DvdTarget target)
{
    m_targets->button(int(target))->setChecked(true);
}

// The table's rows in another format than the target, in table order, then the files added here.
// Rows offered for an earlier target and never converted give way; rows tried already stay.
void ConvertDialog::offerTableRows()
{
    QList<Item> tableItems;
    QList<Item> added;
    for (const Item& item : std::as_const(m_items)) {
        if (item.source.tableRow < 0)
            added.append(item);
        else if (item.result)
            tableItems.append(item);
    }
    for (const ConversionSource& source : rowsToConvert(*m_table, target())) {
        const bool listed = std::any_of(tableItems.cbegin(), tableItems.cend(),
                                        [&](const Item& item) { return item.source.tableRow == source.tableRow; });
        if (!listed)
            tableItems.append(makeItem(source));
    }
    std::stable_sort(tableItems.begin(), tableItems.end(),
                     [](const Item& a, const Item& b) { return a.source.tableRow < b.source.tableRow; });
    m_items = tableItems + added;
    showItems();
    updateDefaults();
}

void ConvertDialog::addFiles(const QStringList& paths)
{
    if (m_converting)
        return;
    const bool wasEmpty = m_items.isEmpty();
    for (const QString& path : paths) {
        const QString native = QDir::toNativeSeparators(path);
        const bool listed =
            std::any_of(m_items.cbegin(), m_items.cend(), [&](const Item& item) { return item.source.path == native; });
        if (!listed)
            m_items.append(makeItem({native, -1}));
    }
    // With nothing offered from the table, the first file added chooses the target as a first row would.
    if (wasEmpty && !m_items.isEmpty() && !m_targetChosen)
        setTarget(startTarget(*m_table, probeFile(m_items.first().source.path).value_or(SourceFormat())));
    showItems();
    updateDefaults();
}

void ConvertDialog::showItems()
{
    m_files->clear();
    for (const Item& item : std::as_const(m_items)) {
        auto* row = new QTreeWidgetItem(m_files);
        row->setText(FileColumnName, QFileInfo(item.source.path).fileName());
        row->setToolTip(FileColumnName, item.source.path);
        row->setData(FileColumnName, Qt::AccessibleDescriptionRole, item.source.path);
        row->setText(FileColumnFormat, item.format);
        row->setText(FileColumnState, stateOf(item));
        row->setToolTip(FileColumnState, stateOf(item));
    }
    updateButtons();
}

void ConvertDialog::showState(int item, const QString& state)
{
    if (QTreeWidgetItem* row = m_files->topLevelItem(item)) {
        row->setText(FileColumnState, state);
        row->setToolTip(FileColumnState, state);
    }
}

QString ConvertDialog::stateOf(const Item& item) const
{
    if (!item.result)
        return ConvertTexts::StateWaiting;
    QString state = item.result->stateText();
    const bool failed = item.result->outcome == ConvertResult::Outcome::Refused ||
                        item.result->outcome == ConvertResult::Outcome::Failed;
    const QString reason = failed ? item.result->reason : item.reason;
    if (!reason.isEmpty())
        state += WindowTexts::ReasonJoin + reason;
    return state;
}

// Until the user picks them, the folder follows the first file and the target stays as chosen at the start.
void ConvertDialog::updateDefaults()
{
    if (!m_folderChosen)
        m_folder->setText(m_items.isEmpty() ? QString()
                                            : QDir::toNativeSeparators(defaultOutputDir(m_items.first().source.path)));
}

void ConvertDialog::updateButtons()
{
    const bool pending = std::any_of(m_items.cbegin(), m_items.cend(), [](const Item& item) { return !item.done(); });
    const QString caption = m_converting ? WindowTexts::ConvertStop : WindowTexts::ConvertStart;
    m_start->setText(caption);
    m_start->setAccessibleName(caption);
    m_start->setEnabled(m_converting || pending);
    for (QWidget* control :
         {static_cast<QWidget*>(m_add), static_cast<QWidget*>(m_folder), static_cast<QWidget*>(m_browse)})
        control->setEnabled(!m_converting);
    for (QAbstractButton* choice : m_targets->buttons())
        choice->setEnabled(!m_converting);
}

QString ConvertDialog::outputFolder() const
{
    const QString folder = m_folder->text().trimmed();
    return folder.isEmpty() && !m_items.isEmpty() ? defaultOutputDir(m_items.first().source.path)
                                                  : QDir::fromNativeSeparators(folder);
}

void ConvertDialog::onTargetClicked()
{
    m_targetChosen = true;
    offerTableRows();
}

void ConvertDialog::onAddClicked()
{
    const QString start = m_items.isEmpty() ? QString() : QFileInfo(m_items.last().source.path).absolutePath();
    addFiles(QFileDialog::getOpenFileNames(this, WindowTexts::ConvertAddTitle, start, WindowTexts::ConvertAddFilter));
}

void ConvertDialog::onBrowseClicked()
{
    const QString folder = QFileDialog::getExistingDirectory(this, WindowTexts::ConvertFolderTitle, outputFolder());
    if (folder.isEmpty())
        return;
    m_folderChosen = true;
    m_folder->setText(QDir::toNativeSeparators(folder));
}

void ConvertDialog::onStartClicked()
{
    if (!m_converting) {
        startConversion();
        return;
    }
    // The threads see the request within a block; the button waits for them to report.
    m_runner.cancel();
    m_start->setEnabled(false);
}

void ConvertDialog::startConversion()
{
    QList<ConvertJob> jobs;
    m_run.clear();
    const QString folder = outputFolder();
    for (int k = 0; k < m_items.size(); ++k) {
        Item& item = m_items[k];
        if (item.done())
            continue;
        item.result.reset();
        item.reason.clear();
        m_run.append(k);
        ConvertJob job;
        job.sourcePath = item.source.path;
        job.outputDir = folder;
        job.target = target();
        jobs.append(job);
    }
    if (jobs.isEmpty())
        return;
    m_converting = true;
    m_progress->setValue(0);
    showItems();
    m_runner.start(jobs);
}

void ConvertDialog::finishConversion()
{
    m_converting = false;
    const QList<ConvertResult> results = m_runner.results();
    QList<ConvertedFile> converted;
    QList<int> convertedItems;
    for (qsizetype job = 0; job < m_run.size() && job < results.size(); ++job) {
        Item& item = m_items[m_run.at(job)];
        item.result = results.at(job);
        if (item.done()) {
            converted.append({item.source, item.result->outputPath});
            convertedItems.append(m_run.at(job));
        }
    }
    m_run.clear();
    if (!converted.isEmpty()) {
        const QStringList reasons = applyConversions(*m_table, converted);
        for (qsizetype k = 0; k < convertedItems.size() && k < reasons.size(); ++k)
            m_items[convertedItems.at(k)].reason = reasons.at(k);
        emit tableChanged();
    }
    showItems();
}

void ConvertDialog::reject()
{
    if (m_converting) {
        m_runner.cancel();
        m_runner.wait();
        finishConversion();
    }
    QDialog::reject();
}

void ConvertDialog::dragEnterEvent(QDragEnterEvent* event)
{
    if (m_converting)
        event->ignore();
    else
        takeWithoutMoving(event);
}

void ConvertDialog::dragMoveEvent(QDragMoveEvent* event)
{
    if (m_converting)
        event->ignore();
    else
        takeWithoutMoving(event);
}

void ConvertDialog::dropEvent(QDropEvent* event)
{
    if (m_converting) {
        event->ignore();
        return;
    }
    takeWithoutMoving(event);
    addFiles(droppedPaths(event->mimeData()));
}

#include "discdialog.h"

#include "discpicture.h"
#include "window/texts.h"

#include "bridge/tabledisc.h"
#include "disc/discestimate.h"
#include "intake/advisory.h"
#include "table/tracktable.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

constexpr int ProgressSteps = 1000;

} // namespace

DiscDialog::DiscDialog(const TrackTable* table, const QString& programDir, QWidget* parent)
    : QDialog(parent), m_table(table)
{
    setObjectName(QStringLiteral("discDialog"));
    setWindowTitle(WindowTexts::DiscTitle);
    setAccessibleName(WindowTexts::DiscTitle);
    setAccessibleDescription(WindowTexts::DiscActionDescription);
    buildControls();

    // The picture the project file names, when it is there; the folder beside the first track.
    const QString picture = QDir(programDir).filePath(WindowTexts::DiscDefaultPicture);
    if (!programDir.isEmpty() && QFileInfo(picture).isFile())
        m_picture->setText(QDir::toNativeSeparators(picture));
    m_folder->setText(QDir::toNativeSeparators(defaultDiscFolder(discSources(*m_table))));

    connect(&m_runner, &DiscRunner::progress, this,
            [this](double fraction) { m_progress->setValue(int(fraction * ProgressSteps + 0.5)); });
    connect(&m_runner, &DiscRunner::finished, this, &DiscDialog::onFinished);
    updateEstimate();
    updateButtons();
}

DiscDialog::~DiscDialog()
{
    m_runner.cancel();
}

void DiscDialog::describe(QWidget* widget, const char* objectName, const QString& name, const QString& description)
{
    widget->setObjectName(QString::fromLatin1(objectName));
    widget->setAccessibleName(name);
    widget->setAccessibleDescription(description);
    widget->setToolTip(description);
}

QPushButton* DiscDialog::addButton(const char* objectName, const QString& caption, const QString& description)
{
    auto* button = new QPushButton(caption, this);
    describe(button, objectName, caption, description);
    // Enter in a path field must not press a button.
    button->setAutoDefault(false);
    return button;
}

QLabel* DiscDialog::addCaption(const QString& text, QWidget* buddy)
{
    auto* label = new QLabel(text, this);
    label->setAccessibleName(text);
    label->setBuddy(buddy);
    return label;
}

void DiscDialog::buildControls()
{
    auto* layout = new QVBoxLayout(this);

    auto* systemBox = new QGroupBox(WindowTexts::DiscVideoSystem, this);
    systemBox->setObjectName(QStringLiteral("videoSystem"));
    systemBox->setAccessibleName(WindowTexts::DiscVideoSystem);
    auto* systemRow = new QHBoxLayout(systemBox);
    m_systems = new QButtonGroup(this);
    const struct
    {
        VideoSystem system;
        const char* objectName;
        const QString& caption;
    } systems[] = {{VideoSystem::Ntsc, "videoNtsc", WindowTexts::DiscNtsc},
                   {VideoSystem::Pal, "videoPal", WindowTexts::DiscPal}};
    for (const auto& choice : systems) {
        auto* button = new QRadioButton(choice.caption, systemBox);
        button->setObjectName(QString::fromLatin1(choice.objectName));
        button->setAccessibleName(choice.caption);
        m_systems->addButton(button, int(choice.system));
        systemRow->addWidget(button);
    }
    systemRow->addStretch();
    // The users of a Japanese interface live where TVs take NTSC.
    m_systems->button(int(VideoSystem::Ntsc))->setChecked(true);
    layout->addWidget(systemBox);

    auto* paths = new QGridLayout;
    m_picture = new QLineEdit(this);
    describe(m_picture, "picturePath", WindowTexts::DiscPicture, WindowTexts::DiscPictureDescription);
    m_browsePicture = addButton("browsePicture", WindowTexts::DiscBrowse, WindowTexts::DiscPictureBrowseDescription);
    paths->addWidget(addCaption(WindowTexts::DiscPicture, m_picture), 0, 0);
    paths->addWidget(m_picture, 0, 1);
    paths->addWidget(m_browsePicture, 0, 2);
    m_folder = new QLineEdit(this);
    describe(m_folder, "discFolder", WindowTexts::DiscFolder, WindowTexts::DiscFolderDescription);
    m_browseFolder = addButton("browseDiscFolder", WindowTexts::DiscBrowse, WindowTexts::DiscFolderBrowseDescription);
    paths->addWidget(addCaption(WindowTexts::DiscFolder, m_folder), 1, 0);
    paths->addWidget(m_folder, 1, 1);
    paths->addWidget(m_browseFolder, 1, 2);
    paths->setColumnStretch(1, 1);
    layout->addLayout(paths);

    m_iso = new QCheckBox(WindowTexts::DiscMakeIso, this);
    describe(m_iso, "makeIso", WindowTexts::DiscMakeIso, WindowTexts::DiscMakeIsoDescription);
    m_iso->setChecked(true);
    layout->addWidget(m_iso);

    m_estimate = new QLabel(this);
    describe(m_estimate, "discEstimate", WindowTexts::DiscEstimate, WindowTexts::DiscEstimateDescription);
    auto* estimateRow = new QHBoxLayout;
    estimateRow->addWidget(addCaption(WindowTexts::DiscEstimate, m_estimate));
    estimateRow->addWidget(m_estimate, 1);
    layout->addLayout(estimateRow);

    m_progress = new QProgressBar(this);
    describe(m_progress, "discProgress", WindowTexts::DiscProgress, WindowTexts::DiscProgressDescription);
    m_progress->setRange(0, ProgressSteps);
    m_progress->setValue(0);
    auto* progressRow = new QHBoxLayout;
    progressRow->addWidget(addCaption(WindowTexts::DiscProgress, m_progress));
    progressRow->addWidget(m_progress, 1);
    layout->addLayout(progressRow);

    m_result = new QLabel(this);
    describe(m_result, "discResult", WindowTexts::DiscResult, WindowTexts::DiscResultDescription);
    m_result->setWordWrap(true);
    m_result->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* resultRow = new QHBoxLayout;
    resultRow->addWidget(addCaption(WindowTexts::DiscResult, m_result), 0, Qt::AlignTop);
    resultRow->addWidget(m_result, 1);
    layout->addLayout(resultRow);

    m_start = addButton("makeDisc", WindowTexts::DiscStart, WindowTexts::DiscStartDescription);
    m_close = addButton("closeDisc", WindowTexts::DiscClose, WindowTexts::DiscCloseDescription);
    auto* buttonRow = new QHBoxLayout;
    buttonRow->addStretch();
    buttonRow->addWidget(m_start);
    buttonRow->addWidget(m_close);
    layout->addLayout(buttonRow);

    connect(m_systems, &QButtonGroup::idClicked, this, &DiscDialog::updateEstimate);
    connect(m_browsePicture, &QPushButton::clicked, this, [this] {
        const QString file = QFileDialog::getOpenFileName(this, WindowTexts::DiscPictureTitle, m_picture->text(),
                                                          WindowTexts::DiscPictureFilter);
        if (!file.isEmpty())
            m_picture->setText(QDir::toNativeSeparators(file));
    });
    connect(m_browseFolder, &QPushButton::clicked, this, [this] {
        const QString folder = QFileDialog::getExistingDirectory(this, WindowTexts::DiscFolderTitle,
                                                                 QFileInfo(m_folder->text()).absolutePath());
        if (!folder.isEmpty())
            m_folder->setText(QDir::toNativeSeparators(discFolderIn(folder)));
    });
    connect(m_start, &QPushButton::clicked, this, &DiscDialog::onStartClicked);
    connect(m_close, &QPushButton::clicked, this, &DiscDialog::reject);

    resize(640, 360);
}

VideoSystem DiscDialog::system() const
{
    return VideoSystem(m_systems->checkedId());
}

// From the headers the table read: the audio as it will be laid out, plus the picture and structures.
void DiscDialog::updateEstimate()
{
    const std::optional<DiscEstimate> estimate = estimateDisc(discSources(*m_table), system());
    if (!estimate) {
        m_estimate->setText({});
        return;
    }
    const QString megabytes = QLocale::c().toString((estimate->bytes + 999999) / 1000000);
    const QString text = estimate->fits == DiscEstimate::Fits::SingleLayer ? WindowTexts::DiscEstimateSingle
                         : estimate->fits == DiscEstimate::Fits::DualLayer ? WindowTexts::DiscEstimateDual
                                                                           : WindowTexts::DiscEstimateOver;
    m_estimate->setText(text.arg(megabytes));
}

void DiscDialog::updateButtons()
{
    const bool running = m_runner.isRunning();
    const QString caption = running ? WindowTexts::DiscStop : WindowTexts::DiscStart;
    m_start->setText(caption);
    m_start->setAccessibleName(caption);
    for (QWidget* control :
         {static_cast<QWidget*>(m_picture), static_cast<QWidget*>(m_browsePicture), static_cast<QWidget*>(m_folder),
          static_cast<QWidget*>(m_browseFolder), static_cast<QWidget*>(m_iso)})
        control->setEnabled(!running);
    for (QAbstractButton* choice : m_systems->buttons())
        choice->setEnabled(!running);
}

void DiscDialog::onStartClicked()
{
    if (m_runner.isRunning()) {
        m_runner.cancel();
        return;
    }
    DiscJob job;
    job.sources = discSources(*m_table);
    job.system = system();
    job.picturePath = QDir::fromNativeSeparators(m_picture->text().trimmed());
    if (job.picturePath.isEmpty()) {
        QStringList titles;
        for (const DiscSource& source : std::as_const(job.sources))
            titles.append(trackTitle(source.name));
        job.generatedPicture = trackListPicture(titles, font(), job.system);
    }
    job.outputFolder = QDir::fromNativeSeparators(m_folder->text().trimmed());
    job.makeIso = m_iso->isChecked();
    m_result->clear();
    m_progress->setValue(0);
    m_runner.start(job);
    updateButtons();
}

void DiscDialog::onFinished(const DiscResult& result)
{
    m_result->setText(result.text);
    m_result->setAccessibleDescription(result.text);
    if (result.outcome == DiscResult::Outcome::Made)
        m_progress->setValue(ProgressSteps);
    else
        m_progress->setValue(0);
    updateButtons();
}

void DiscDialog::reject()
{
    m_runner.cancel();
    QDialog::reject();
}

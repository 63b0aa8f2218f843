/*
 * Takes the user from the track table to a finished disc folder, and on to a burned disc.
 * Construction builds the controls, fills them with defaults, then ties the signals of the runner
 * and the burner to them. Pressing start gathers the controls into one DiscJob for the runner,
 * whose result comes back to onFinished; the folder and image kept there feed the open and burn
 * buttons. Burning goes in two steps, a search for drives and then the burn. Both kinds of work
 * share one progress bar, step line, clock and fraction, so they must not overlap; updateButtons
 * sees to that and has to follow each change of state.
 */
#include "discdialog.h"

#include "discpicture.h"
#include "menupages.h"
#include "window/texts.h"

#include "bridge/tabledisc.h"
#include "convert/tracktags.h"
#include "disc/discestimate.h"
#include "disc/disctools.h"
#include "disc/timeleft.h"
#include "intake/advisory.h"
#include "intake/safefiles.h"
#include "table/tracktable.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImageReader>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardPaths>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// The bar counts whole steps, so a fraction is scaled and rounded to the nearest: 0.4567 gives
// 457.2 after the half is added, which is cut to 457.
constexpr int ProgressSteps = 1000;
// The step line's clock shows whole seconds; ticking twice a second, a tick that comes a little early never
// leaves one second on the line for two.
constexpr int TickMs = 500;

} // namespace

DiscDialog::DiscDialog(const TrackTable* table, const QString& programDir, const QHash<QString, TrackTags>& copyTags,
                       QWidget* parent)
    : QDialog(parent), m_table(table)
{
    setObjectName(QStringLiteral("discDialog"));
    setWindowTitle(WindowTexts::DiscTitle);
    setAccessibleName(WindowTexts::DiscTitle);
    setAccessibleDescription(WindowTexts::DiscActionDescription);
    // The run is the dialog's child, so that whoever holds the dialog (a window test) can watch it.
    m_runner.setParent(this);
    // Has to come before the defaults below: the fields they write to are null until then, and the
    // text handlers that react to them are connected in there.
    buildControls();

    // The picture the project file names, when it is there; the folder beside the first track.
    const QString picture = QDir(programDir).filePath(WindowTexts::DiscDefaultPicture);
    // An empty programDir would make QDir mean the current directory, and a picture that happens
    // to lie there would be taken; hence the test.
    if (!programDir.isEmpty() && QFileInfo(picture).isFile())
        m_picture->setText(QDir::toNativeSeparators(picture));
    // Setting the folder fires its textChanged handler, which already names the disc after the
    // folder, as no album is known yet.
    m_folder->setText(QDir::toNativeSeparators(defaultDiscFolder(discTracks(*m_table))));
    if (m_table->rowCount() > 0) {
        // The path is brought to forward slashes and cleaned before it serves as the key into
        // copyTags; the keys there must have the same form to be found.
        const QString first = QDir::cleanPath(QDir::fromNativeSeparators(m_table->text(TrackTable::Fullpath, 0)));
        TrackTags tags = readTrackTags(first);
        // The conversion's tags step in only when the file gives neither album nor artist. A file
        // with just an artist keeps its own tags, and a path unknown to copyTags yields empty
        // ones.
        if (tags.album.isEmpty() && tags.artist.isEmpty())
            tags = copyTags.value(first);
        m_album = tags.album;
        m_artist = tags.artist;
    }
    // Named a second time, now that the album may be known. setText does not emit textEdited, so
    // m_nameGiven stays false and the name still counts as a default.
    m_name->setText(defaultDiscName());

    // The fraction is kept besides being shown, because showTime works out the time left from it
    // between two reports.
    connect(&m_runner, &DiscRunner::progress, this, [this](double fraction) {
        m_fraction = fraction;
        m_progress->setValue(int(fraction * ProgressSteps + 0.5));
    });
    connect(&m_runner, &DiscRunner::finished, this, &DiscDialog::onFinished);
    connect(&m_runner, &DiscRunner::stepStarted, this, &DiscDialog::showStep);
    connect(&m_burner, &DiscBurner::drivesFound, this, &DiscDialog::onDrivesFound);
    connect(&m_burner, &DiscBurner::stepStarted, this, &DiscDialog::showStep);
    // The burner may write the same fraction and bar as the runner: the burn button is hidden
    // while a disc is made, and the start button is disabled during a burn.
    connect(&m_burner, &DiscBurner::progress, this, [this](double fraction) {
        m_fraction = fraction;
        m_progress->setValue(int(fraction * ProgressSteps + 0.5));
    });
    connect(&m_burner, &DiscBurner::finished, this, &DiscDialog::onBurnFinished);
    m_tick.setInterval(TickMs);
    connect(&m_tick, &QTimer::timeout, this, &DiscDialog::showTime);
    // The handlers wait for a click or a change of text, so the first estimate, label and button
    // states have to be asked for here.
    updateEstimate();
    updateVolumeLabel();
    updateButtons();
}

// The runner is a member and a child of the dialog at once. Members are destroyed before the
// QObject base deletes its children, and a destroyed child takes itself off its parent's list, so
// it is not deleted twice.
DiscDialog::~DiscDialog()
{
    m_burner.cancel();
    m_runner.cancel();
}

// One description serves as tooltip and as the screen reader's text. A widget whose caption or
// value changes later needs its accessible name set again, as updateButtons and showValue do.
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

// Widgets are created in the order they appear, since Qt's default tab order follows creation. The
// connections come last, when each widget they name exists.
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
        // The enum value is the button's id, so that system() can turn the checked id straight
        // back into a VideoSystem.
        m_systems->addButton(button, int(choice.system));
        systemRow->addWidget(button);
    }
    systemRow->addStretch();
    // The users of a Japanese interface live where TVs take NTSC.
    m_systems->button(int(VideoSystem::Ntsc))->setChecked(true);
    layout->addWidget(systemBox);

    // What the disc does when it is put in; either way it has the song menu.
    auto* menuBox = new QGroupBox(WindowTexts::DiscMenu, this);
    menuBox->setObjectName(QStringLiteral("menuStart"));
    menuBox->setAccessibleName(WindowTexts::DiscMenu);
    auto* menuRow = new QHBoxLayout(menuBox);
    m_menuStart = new QButtonGroup(this);
    const struct
    {
        MenuStart start;
        const char* objectName;
        const QString& caption;
        const QString& description;
    } starts[] = {
        {MenuStart::Menu, "menuFirst", WindowTexts::DiscMenuFirst, WindowTexts::DiscMenuFirstDescription},
        {MenuStart::Title, "playAtOnce", WindowTexts::DiscPlayAtOnce, WindowTexts::DiscPlayAtOnceDescription}};
    for (const auto& choice : starts) {
        auto* button = new QRadioButton(choice.caption, menuBox);
        describe(button, choice.objectName, choice.caption, choice.description);
        // The same round trip as for the video system: drawMenu casts the checked id back to a
        // MenuStart.
        m_menuStart->addButton(button, int(choice.start));
        menuRow->addWidget(button);
    }
    menuRow->addStretch();
    m_menuStart->button(int(MenuStart::Menu))->setChecked(true);
    layout->addWidget(menuBox);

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
    m_name = new QLineEdit(this);
    describe(m_name, "discName", WindowTexts::DiscName, WindowTexts::DiscNameDescription);
    m_volumeLabel = new QLabel(this);
    // No accessible name yet: updateVolumeLabel supplies the shown value as the name through
    // showValue.
    describe(m_volumeLabel, "volumeLabel", {}, WindowTexts::DiscVolumeLabelDescription);
    // The label follows what the user types. Left to guess the format, QLabel would take a name
    // such as <b>Live</b> for markup and hide the tags.
    m_volumeLabel->setTextFormat(Qt::PlainText);
    paths->addWidget(addCaption(WindowTexts::DiscName, m_name), 2, 0);
    paths->addWidget(m_name, 2, 1);
    paths->addWidget(m_volumeLabel, 3, 1);
    paths->setColumnStretch(1, 1);
    layout->addLayout(paths);
    m_picture->setPlaceholderText(WindowTexts::DiscPicturePlaceholder);

    m_iso = new QCheckBox(WindowTexts::DiscMakeIso, this);
    describe(m_iso, "makeIso", WindowTexts::DiscMakeIso, WindowTexts::DiscMakeIsoDescription);
    // On by default because burning depends on it: onFinished shows the burn button only when the
    // run left an image.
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
    m_step = new QLabel(this);
    describe(m_step, "discStep", {}, WindowTexts::DiscStepDescription);
    m_step->setTextFormat(Qt::PlainText);
    layout->addWidget(m_step);

    m_result = new QLabel(this);
    describe(m_result, "discResult", WindowTexts::DiscResult, WindowTexts::DiscResultDescription);
    // Wrapping makes the label's height depend on its width, which is what growForResult measures.
    m_result->setWordWrap(true);
    m_result->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* resultRow = new QHBoxLayout;
    resultRow->addWidget(addCaption(WindowTexts::DiscResult, m_result), 0, Qt::AlignTop);
    resultRow->addWidget(m_result, 1);
    layout->addLayout(resultRow);

    m_openFolder = addButton("openFolder", WindowTexts::DiscOpenFolder, WindowTexts::DiscOpenFolderDescription);
    // This button and the burn button need a finished disc to work on; both stay hidden until
    // onFinished has one.
    m_openFolder->hide();
    m_burn = addButton("burnDisc", WindowTexts::DiscBurn, WindowTexts::DiscBurnDescription);
    m_burn->hide();
    m_start = addButton("makeDisc", WindowTexts::DiscStart, WindowTexts::DiscStartDescription);
    m_close = addButton("closeDisc", WindowTexts::DiscClose, WindowTexts::DiscCloseDescription);
    auto* buttonRow = new QHBoxLayout;
    buttonRow->addWidget(m_openFolder);
    buttonRow->addWidget(m_burn);
    buttonRow->addStretch();
    buttonRow->addWidget(m_start);
    buttonRow->addWidget(m_close);
    layout->addLayout(buttonRow);

    // idClicked answers the user's click only, not a setChecked from code.
    connect(m_systems, &QButtonGroup::idClicked, this, &DiscDialog::updateEstimate);
    connect(m_browsePicture, &QPushButton::clicked, this, [this] {
        // Pictures are kept in the pictures folder; a picture already chosen keeps its own.
        const QString start = m_picture->text().trimmed().isEmpty()
                                  ? QStandardPaths::writableLocation(QStandardPaths::PicturesLocation)
                                  : m_picture->text();
        // An empty answer means the user cancelled, and the field keeps what it had.
        const QString file =
            QFileDialog::getOpenFileName(this, WindowTexts::DiscPictureTitle, start, WindowTexts::DiscPictureFilter);
        if (!file.isEmpty())
            m_picture->setText(QDir::toNativeSeparators(file));
    });
    // Opens at the parent of the folder now named, so /music/disc starts the choice in /music. The
    // chosen folder goes through discFolderIn before it lands in the field, and the change of text
    // then renames the disc if the user has not.
    connect(m_browseFolder, &QPushButton::clicked, this, [this] {
        const QString folder = QFileDialog::getExistingDirectory(this, WindowTexts::DiscFolderTitle,
                                                                 QFileInfo(m_folder->text()).absolutePath());
        if (!folder.isEmpty())
            m_folder->setText(QDir::toNativeSeparators(discFolderIn(folder)));
    });
    // Runs for typing and for setText alike. With an album known the name comes out the same,
    // since defaultDiscName prefers the album.
    connect(m_folder, &QLineEdit::textChanged, this, [this] {
        if (!m_nameGiven)
            m_name->setText(defaultDiscName());
    });
    // textEdited comes from the user's typing alone, which tells a given name from the defaults
    // set by code. Emptying the field by hand counts as given too.
    connect(m_name, &QLineEdit::textEdited, this, [this] { m_nameGiven = true; });
    connect(m_name, &QLineEdit::textChanged, this, &DiscDialog::updateVolumeLabel);
    // Opens the folder of the last disc made, not the one in the field, which may have been
    // changed since.
    connect(m_openFolder, &QPushButton::clicked, this,
            [this] { QDesktopServices::openUrl(QUrl::fromLocalFile(QDir::fromNativeSeparators(m_finishedFolder))); });
    connect(m_start, &QPushButton::clicked, this, &DiscDialog::onStartClicked);
    connect(m_burn, &QPushButton::clicked, this, &DiscDialog::onBurnClicked);
    connect(m_close, &QPushButton::clicked, this, &DiscDialog::reject);

    resize(640, 360);
}

VideoSystem DiscDialog::system() const
{
    // checkedId would be -1 with nothing checked. The group is exclusive and buildControls checks
    // one button, so the id is one of the two enum values.
    return VideoSystem(m_systems->checkedId());
}

// From the headers the table read: the audio as it will be laid out, plus the picture and structures.
void DiscDialog::updateEstimate()
{
    // Takes the same arguments as the estimate in onStartClicked; keep them alike, or the limit of
    // a run differs from the disc named here.
    const std::optional<DiscEstimate> estimate = estimateDisc(discTracks(*m_table), system(), true);
    if (!estimate) {
        showValue(m_estimate, {}, WindowTexts::DiscEstimate);
        return;
    }
    // Rounded up to whole megabytes of a million bytes, so the disc is not shown smaller than
    // estimated: 4,700,000,001 bytes show as 4701, and 4,700,000,000 as 4700. The C locale keeps
    // the digits the same on any system.
    const QString megabytes = QLocale::c().toString((estimate->bytes + 999999) / 1000000);
    const QString text = estimate->fits == DiscEstimate::Fits::SingleLayer ? WindowTexts::DiscEstimateSingle
                         : estimate->fits == DiscEstimate::Fits::DualLayer ? WindowTexts::DiscEstimateDual
                                                                           : WindowTexts::DiscEstimateOver;
    showValue(m_estimate, text.arg(megabytes), WindowTexts::DiscEstimate);
}

// An empty label would leave a screen reader without a name, so the caller gives a fallback; {} is
// passed where silence is meant.
void DiscDialog::showValue(QLabel* label, const QString& value, const QString& empty)
{
    label->setText(value);
    label->setAccessibleName(value.isEmpty() ? empty : value);
}

QString DiscDialog::defaultDiscName() const
{
    if (!m_album.isEmpty())
        return m_album;
    // The last part of the path: /music/disc gives "disc".
    return QFileInfo(QDir::fromNativeSeparators(m_folder->text().trimmed())).fileName();
}

void DiscDialog::updateVolumeLabel()
{
    const QString name = m_name->text().trimmed();
    // A name field left blank still previews a label, made from the default name.
    const QString label = volumeLabel(name.isEmpty() ? defaultDiscName() : name);
    showValue(m_volumeLabel, WindowTexts::DiscVolumeLabel.arg(label), {});
}

void DiscDialog::showStep(const QString& text)
{
    // Stored before drawing, because the ticks that follow repeat this text with a newer clock.
    m_stepText = text;
    showTime();
}

// Called each second as well as at each step: the elapsed time moves even while a step reports nothing.
void DiscDialog::showTime()
{
    // A tick or step that arrives when nothing runs must not write on the line the end of a run
    // has cleared. The search for drives has its own flag, as isRunning does not speak for it.
    if (!isRunning() && !m_findingDrives)
        return;
    const qint64 elapsed = m_runTime.elapsed();
    const QString step = m_stepText.isEmpty() ? WindowTexts::DiscStepStarting : m_stepText;
    // The time left is optional: with no value, only the elapsed time is shown. The elapsed time
    // is in milliseconds and is cut to whole seconds for the clock, 65,400 becoming 65.
    const std::optional<qint64> left = secondsLeft(elapsed, m_fraction);
    const QString shown = left ? WindowTexts::DiscStepLeft.arg(step, clockText(elapsed / 1000), clockText(*left))
                               : WindowTexts::DiscStepElapsed.arg(step, clockText(elapsed / 1000));
    showValue(m_step, shown, {});
}

// Works out captions and enabled states afresh from the runner, the burner and m_findingDrives,
// and keeps nothing of its own. It can be called at any time, but a change of those three shows
// only after a call.
void DiscDialog::updateButtons()
{
    const bool running = m_runner.isRunning();
    const bool burning = m_burner.isRunning() || m_findingDrives;
    const QString caption = running ? WindowTexts::DiscStop : WindowTexts::DiscStart;
    m_start->setText(caption);
    m_start->setAccessibleName(caption);
    // While a disc is made the button stays enabled, since it is then the stop button; only a burn
    // or a search locks it.
    m_start->setEnabled(!burning);
    const QString burnCaption = burning ? WindowTexts::DiscStop : WindowTexts::DiscBurn;
    m_burn->setText(burnCaption);
    m_burn->setAccessibleName(burnCaption);
    // Locked during the search: onBurnClicked has no branch for one under way, and a click could
    // start another.
    m_burn->setEnabled(!m_findingDrives);
    // The choices are locked during work, so what they show stays what the run was started with.
    for (QWidget* control :
         {static_cast<QWidget*>(m_picture), static_cast<QWidget*>(m_browsePicture), static_cast<QWidget*>(m_folder),
          static_cast<QWidget*>(m_browseFolder), static_cast<QWidget*>(m_name), static_cast<QWidget*>(m_iso)})
        control->setEnabled(!running && !burning);
    for (QAbstractButton* choice : m_systems->buttons() + m_menuStart->buttons())
        choice->setEnabled(!running && !burning);
}

void DiscDialog::onStartClicked()
{
    // Only asks for the stop. The clock, the result and the captions are left to onFinished.
    if (m_runner.isRunning()) {
        m_runner.cancel();
        return;
    }
    DiscJob job;
    job.sources = discTracks(*m_table);
    job.system = system();
    job.picturePath = QDir::fromNativeSeparators(m_picture->text().trimmed());
    // Without a picture, the track list is drawn in its place. The drawing is done here because it
    // needs the dialog's font.
    if (job.picturePath.isEmpty()) {
        TrackListing listing{m_album, m_artist, {}};
        // The number is worked out before the append, so the first track gets 0 + 1 = 1 and the
        // numbers follow the table's order.
        for (const DiscTrack& source : std::as_const(job.sources))
            listing.tracks.append(listedTrack(source.name, source.header, int(listing.tracks.size()) + 1));
        job.generatedPages = trackListPicture(listing, font(), job.system);
    }
    job.outputFolder = QDir::fromNativeSeparators(m_folder->text().trimmed());
    job.makeIso = m_iso->isChecked();
    // The disc the estimate named: a disc that turns out larger is refused before the large writes.
    const std::optional<DiscEstimate> estimate = estimateDisc(job.sources, job.system, true);
    // Only an estimate that fits a single layer sets the smaller limit. A missing estimate, or one
    // over both sizes, takes the dual-layer limit and leaves the decision to the run.
    job.capacity = estimate && estimate->fits == DiscEstimate::Fits::SingleLayer ? DvdDisc::SingleLayerBytes
                                                                                 : DvdDisc::DualLayerBytes;
    job.discName = m_name->text().trimmed();
    // Uses the job's own sources and system, so that menu and disc list the same tracks.
    job.menu = drawMenu(job.sources, job.system);
    m_result->clear();
    // onFinished puts the last result into the accessible description as well; clearing the text
    // alone would leave a screen reader with the old outcome.
    m_result->setAccessibleDescription(WindowTexts::DiscResultDescription);
    // The kept folder and image still belong to the disc before until this run ends, so their
    // buttons go away meanwhile.
    m_openFolder->hide();
    m_burn->hide();
    // Before the start, not after it: a step reported at once would otherwise be wiped by the
    // reset.
    startClock();
    m_runner.start(job);
    // A start that leaves nothing running must not leave the timer ticking.
    if (m_runner.isRunning())
        showTime();
    else
        m_tick.stop();
    updateButtons();
}

DiscMenu DiscDialog::drawMenu(const QList<DiscTrack>& sources, VideoSystem videoSystem) const
{
    const QString name = m_name->text().trimmed();
    MenuListing listing{name.isEmpty() ? defaultDiscName() : name, {}};
    for (const DiscTrack& source : sources)
        listing.tracks.append(listedTrack(source.name, source.header, int(listing.tracks.size()) + 1));
    // A picture that cannot be read leaves the pages on their own background; the run itself says why. Only a
    // regular file is read: a pipe in its place would never end.
    QImage picture;
    const QString path = QDir::fromNativeSeparators(m_picture->text().trimmed());
    if (!path.isEmpty()) {
        // The reader does not own the file, so the pointer has to outlive the read; it closes the
        // file at the end of this statement. If the file is refused or unreadable, the picture
        // stays null and is passed on so.
        if (const std::unique_ptr<QFile> file = openRegularFile(path))
            QImageReader(file.get()).read(&picture);
    }
    return drawDiscMenu(listing, font(), videoSystem, picture, MenuStart(m_menuStart->checkedId()));
}

void DiscDialog::startClock()
{
    m_progress->setValue(0);
    // A fraction left from the last run would give the new one a wrong time left from its first
    // tick.
    m_fraction = 0;
    m_stepText.clear();
    m_runTime.start();
    m_tick.start();
}

void DiscDialog::onBurnClicked()
{
    // As with the start button, a second press only asks for the stop, and onBurnFinished tidies
    // up.
    if (m_burner.isRunning()) {
        m_burner.cancel();
        return;
    }
    m_result->clear();
    m_result->setAccessibleDescription(WindowTexts::DiscResultDescription);
    // Set before showStep, which draws nothing unless work or a search is under way.
    m_findingDrives = true;
    startClock();
    showStep(WindowTexts::DiscBurnSearching);
    // Before the search is sent off, so that an answer arriving at once has the last word on the
    // buttons.
    updateButtons();
    m_burner.findDrives();
}

// No writer: the burner says so and names the image; several: the user chooses one.
void DiscDialog::onDrivesFound(const QList<BurnDrive>& drives)
{
    m_findingDrives = false;
    QString device;
    if (drives.size() == 1) {
        device = drives.constFirst().device;
    } else if (drives.size() > 1) {
        // The choices are built in the order of the drives, so that a position in one list is the
        // position in the other.
        QStringList choices;
        for (const BurnDrive& drive : drives)
            choices.append(drive.description.isEmpty() ? drive.device
                                                       : drive.device + QStringLiteral("  ") + drive.description);
        bool chosen = false;
        const QString choice = QInputDialog::getItem(this, WindowTexts::DiscBurnChoiceTitle,
                                                     WindowTexts::DiscBurnChoice, choices, 0, false, &chosen);
        // Cancelling the choice ends the attempt without a result. The image stays remembered, so
        // the burn button works again.
        if (!chosen) {
            m_tick.stop();
            showValue(m_step, {}, {});
            updateButtons();
            return;
        }
        // The list is not editable, so the answer is one of its entries and indexOf finds it.
        device = drives.at(choices.indexOf(choice)).device;
    }
    // The clock is not restarted: the elapsed time of a burn counts from the click, with the
    // search and the choice in it.
    m_burner.burn(m_finishedIso, device);
    updateButtons();
}

void DiscDialog::onBurnFinished(const BurnResult& result)
{
    m_findingDrives = false; // also when the drives could not be asked at all
    m_tick.stop();
    m_result->setText(result.text);
    m_result->setAccessibleDescription(result.text);
    // Anything but a burned disc empties the bar, so that a half-filled one does not look like
    // work going on. The burn button stays visible, and the same image can be burned again.
    m_progress->setValue(result.outcome == BurnResult::Outcome::Burned ? ProgressSteps : 0);
    showValue(m_step, {}, {});
    updateButtons();
    growForResult();
}

// A result of several lines takes its room below; the fields above keep their height.
void DiscDialog::growForResult()
{
    // Makes the layout take in the new text first; otherwise the height below could be that of the
    // old result.
    layout()->activate();
    // The width is kept and the height only grows: at a height of 360, a need of 410 resizes to
    // 410, while a need of 340 changes nothing.
    const int needed = layout()->totalHeightForWidth(width());
    if (needed > height())
        resize(width(), needed);
}

void DiscDialog::onFinished(const DiscResult& result)
{
    m_tick.stop();
    const bool made = result.outcome == DiscResult::Outcome::Made;
    // An image burned as files gives a data disc no player reads: the one mistake left to make.
    const QString text =
        made && !result.iso.isEmpty() ? result.text + u' ' + WindowTexts::DiscBurnAsImage : result.text;
    m_result->setText(text);
    m_result->setAccessibleDescription(text);
    m_progress->setValue(made ? ProgressSteps : 0);
    showValue(m_step, {}, {});
    // A run that failed or was stopped clears both paths, so neither button can act on an earlier
    // disc.
    m_finishedFolder = made ? result.folder : QString();
    m_finishedIso = made ? result.iso : QString();
    m_openFolder->setVisible(made);
    m_burn->setVisible(!m_finishedIso.isEmpty());
    // Called once the buttons are shown or hidden, so that the height measured counts them.
    growForResult();
    updateButtons();
}

// The close button, Escape and the window's own close box all come through here, so the work is
// stopped whichever way the dialog is closed.
void DiscDialog::reject()
{
    m_burner.cancel();
    m_runner.cancel();
    QDialog::reject();
}

#include "form1.h"

#include "convert/convertoffer.h"
#include "convertdialog.h"
#include "discdialog.h"
#include "dropaction.h"
#include "intake/advisory.h"
#include "intake/dropintake.h"
#include "markdelegate.h"
#include "output/createproject.h"
#include "table/formatcheck.h"
#include "table/tracktable.h"
#include "tracklists.h"
#include "twiplayout.h"
#include "window/texts.h"
#include "windowcontrols.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QDropEvent>
#include <QGroupBox>
#include <QHash>
#include <QLabel>
#include <QListView>
#include <QMessageBox>
#include <QMimeData>
#include <QMouseEvent>
#include <QPushButton>
#include <QShortcut>
#include <QStatusBar>

#include <algorithm>
#include <functional>
#include <optional>
#include <utility>

namespace {

constexpr int DoneStatusPointSize = 8;

// Busy cursor for as long as the guard lives, restored on every path out.
class BusyCursor
{
public:
    BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

// What a control is, then what there is to note about it now: a screen reader reads both.
void setAdvice(QWidget* widget, const QString& what, const QString& advice)
{
    widget->setToolTip(advice);
    widget->setAccessibleDescription(advice.isEmpty() ? what : what + WindowTexts::DescriptionJoin + advice);
}

// What explains a drop's stop further: the way on from an extensible-format file; else nothing.
QString refusalAdvice(const DropIntake& drop)
{
    return drop.extensibleRefusal.isEmpty() ? QString()
                                            : drop.extensibleRefusal + u'\n' + WindowTexts::ExtensibleAdvice;
}

} // namespace

Form1::Form1(const QString& programDir, const QString& documentsLocation, QWidget* parent)
    : QMainWindow(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                              Qt::WindowCloseButtonHint),
      m_programDir(programDir), m_documentsLocation(documentsLocation), m_table(new TrackTable(this))
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(WindowTexts::Caption);
    setFont(TwipLayout::interfaceFont(font()));
    const TwipLayout layout(*this);

    auto* client = new QWidget(this);
    client->setObjectName(QStringLiteral("client"));
    setCentralWidget(client);
    addControls(client, layout);

    addStatusBar(layout);
    // The controls keep their places; a wider window only gives a long status text more room.
    resize(layout.clientSize());
    setMinimumSize(size());
    setMaximumHeight(height());

    connect(m_table, &TrackTable::totalsChanged, this, &Form1::showTotals);
    connect(m_delete, &QPushButton::clicked, this, &Form1::onDeleteClicked);
    connect(m_up, &QPushButton::clicked, m_lists, &TrackLists::MoveRowUp);
    connect(m_down, &QPushButton::clicked, m_lists, &TrackLists::MoveRowDown);
    connect(m_create, &QPushButton::clicked, this, &Form1::onCreateClicked);
    connect(m_quit, &QPushButton::clicked, this, &Form1::QuitProgram);

    bindKeys();
    addConvertAction();
    addDiscAction();
    setReadingOrder();

    InitWindow();
}

// Every control in the order of the table; the lists are made together, where the first one is.
void Form1::addControls(QWidget* client, const TwipLayout& layout)
{
    QHash<QString, QWidget*> made{{QString(), client}}; // by name; the client area under the empty one
    for (const WindowControl& control : windowControls()) {
        if (control.kind == WindowControl::Kind::List) {
            if (!m_lists)
                m_lists = new TrackLists(m_table, made, layout, this);
        } else {
            made.insert(control.name, addControl(made.value(control.container), control, layout));
        }
    }

    m_count = findChild<QLabel*>(QStringLiteral("sokyokusu"));
    m_time = findChild<QLabel*>(QStringLiteral("soujikansu"));
    m_size = findChild<QLabel*>(QStringLiteral("souflsz"));
    m_check1 = findChild<QCheckBox*>(QStringLiteral("Check1"));
    m_create = findChild<QPushButton*>(QStringLiteral("jikkou"));
    m_quit = findChild<QPushButton*>(QStringLiteral("owari"));
    m_delete = findChild<QPushButton*>(QStringLiteral("itemdel"));
    m_up = findChild<QPushButton*>(QStringLiteral("itemup"));
    m_down = findChild<QPushButton*>(QStringLiteral("itemdown"));
    // The box is too narrow for its caption; the label beside it carries the text and toggles it.
    m_label14 = findChild<QLabel*>(QStringLiteral("Label14"));
    m_label14->setBuddy(m_check1);
    m_label14->installEventFilter(this);
}

QWidget* Form1::addControl(QWidget* container, const WindowControl& control, const TwipLayout& layout)
{
    QWidget* widget = nullptr;
    QRect geometry = layout.rect(control.twips);
    switch (control.kind) {
    case WindowControl::Kind::Frame:
        // The frames have no caption; the name tells screen readers what they group.
        widget = new QGroupBox(container);
        break;
    case WindowControl::Kind::Caption:
    case WindowControl::Kind::Value: {
        auto* label = new QLabel(control.caption, container);
        label->setTextFormat(Qt::PlainText);
        widget = label;
        break;
    }
    case WindowControl::Kind::Check:
        widget = new QCheckBox(container);
        // The box's place is fixed; it grows where the style's check mark is larger than its box.
        geometry.setSize(geometry.size().expandedTo(widget->sizeHint()));
        break;
    case WindowControl::Kind::Button:
        widget = new QPushButton(control.caption, container);
        break;
    case WindowControl::Kind::List:
        return nullptr; // the track lists make their own
    }
    widget->setObjectName(control.name);
    widget->setAccessibleName(control.caption);
    widget->setGeometry(geometry);
    return widget;
}

void Form1::addStatusBar(const TwipLayout& layout)
{
    auto* statusBar = new QStatusBar(this);
    statusBar->setObjectName(QStringLiteral("StatusBar1"));
    statusBar->setSizeGripEnabled(false);
    statusBar->setFixedHeight(layout.statusBarHeight());
    m_statusLabel = new QLabel(statusBar);
    m_statusLabel->setObjectName(QStringLiteral("StatusLine"));
    m_statusLabel->setAccessibleDescription(WindowTexts::StatusDescription);
    m_statusLabel->setTextFormat(Qt::PlainText);
    statusBar->addWidget(m_statusLabel, 1);

    // Shown only while a drop's files wait to be converted; the status text keeps the rest of the bar.
    m_convertOfferButton = new QPushButton(WindowTexts::ConvertOfferButton, statusBar);
    m_convertOfferButton->setObjectName(QStringLiteral("convertOfferButton"));
    m_convertOfferButton->setAccessibleName(WindowTexts::ConvertOfferButton);
    m_convertOfferButton->setAutoDefault(false);
    statusBar->addPermanentWidget(m_convertOfferButton);
    m_convertOfferButton->hide();
    connect(m_convertOfferButton, &QPushButton::clicked, this, [this] { openConvertDialog(m_offered); });

    // Shown while the table holds a disc's tracks: the way on that the context menu alone would hide.
    m_discOfferButton = new QPushButton(WindowTexts::DiscAction, statusBar);
    m_discOfferButton->setObjectName(QStringLiteral("discOfferButton"));
    m_discOfferButton->setAccessibleName(WindowTexts::DiscAction);
    m_discOfferButton->setAccessibleDescription(WindowTexts::DiscOfferDescription);
    m_discOfferButton->setToolTip(WindowTexts::DiscOfferDescription);
    m_discOfferButton->setAutoDefault(false);
    statusBar->addPermanentWidget(m_discOfferButton);
    m_discOfferButton->hide();
    connect(m_discOfferButton, &QPushButton::clicked, this, &Form1::openDiscDialog);
    setStatusBar(statusBar);
}

// A drop anywhere on the window has the same effect, so every widget takes drops and hands them
// to the window; the lists' viewports would otherwise keep them for item drag and drop.
void Form1::acceptDropsEverywhere()
{
    QList<QWidget*> widgets = findChildren<QWidget*>();
    widgets.prepend(this);
    for (QWidget* widget : widgets) {
        widget->setAcceptDrops(true);
        widget->installEventFilter(this);
    }
}

// The row buttons' keys, wherever the focus is in the window; each does exactly what its button does.
void Form1::bindKeys()
{
    const std::pair<QKeySequence, std::function<void()>> keys[] = {
        {QKeySequence(Qt::Key_Delete), [this] { onDeleteClicked(); }},
        {QKeySequence(Qt::ALT | Qt::Key_Up), [this] { m_lists->MoveRowUp(); }},
        {QKeySequence(Qt::ALT | Qt::Key_Down), [this] { m_lists->MoveRowDown(); }},
    };
    for (const auto& [key, operation] : keys) {
        auto* shortcut = new QShortcut(key, this);
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, this, operation);
    }
}

// The conversion is offered where the tracks are: in the lists' context menu, with its key shown
// there and taken anywhere in the window.
void Form1::addConvertAction()
{
    m_convert = new QAction(WindowTexts::ConvertAction, this);
    m_convert->setObjectName(QStringLiteral("convertAction"));
    m_convert->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_D));
    m_convert->setShortcutContext(Qt::WindowShortcut);
    m_convert->setShortcutVisibleInContextMenu(true);
    m_convert->setToolTip(WindowTexts::ConvertActionDescription);
    for (int column = TrackTable::Name; column <= TrackTable::Rate; ++column) {
        QListView* list = m_lists->list(TrackTable::Column(column));
        list->setContextMenuPolicy(Qt::ActionsContextMenu);
        list->addAction(m_convert);
    }
    addAction(m_convert);
    connect(m_convert, &QAction::triggered, this, [this] { openConvertDialog(); });
}

// Making the disc sits after the conversion in the same menus, with its key taken anywhere in the window.
void Form1::addDiscAction()
{
    m_disc = new QAction(WindowTexts::DiscAction, this);
    m_disc->setObjectName(QStringLiteral("discAction"));
    m_disc->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_E));
    m_disc->setShortcutContext(Qt::WindowShortcut);
    m_disc->setShortcutVisibleInContextMenu(true);
    m_disc->setToolTip(WindowTexts::DiscActionDescription);
    for (int column = TrackTable::Name; column <= TrackTable::Rate; ++column)
        m_lists->list(TrackTable::Column(column))->addAction(m_disc);
    addAction(m_disc);
    connect(m_disc, &QAction::triggered, this, &Form1::openDiscDialog);
}

// Tab runs as the window reads: the totals, the check box, the commands, then the table from its
// buttons over the columns left to right to the button below them. Each control also says what it does.
void Form1::setReadingOrder()
{
    QList<std::pair<int, QWidget*>> stops;
    for (const WindowControl& control : windowControls()) {
        auto* widget = findChild<QWidget*>(control.name);
        if (!control.description.isEmpty()) {
            // A list also names what its context menu offers, which nothing else on it shows.
            const QString description =
                control.kind == WindowControl::Kind::List
                    ? control.description + WindowTexts::DescriptionJoin + WindowTexts::ListMenuAdvice
                    : control.description;
            widget->setAccessibleDescription(description);
            // A total's tip is kept for the advice on it.
            if (control.kind != WindowControl::Kind::Value)
                widget->setToolTip(description);
        }
        if (control.tabPlace > 0)
            stops.append({control.tabPlace, widget});
        // The totals take the focus from the keyboard only, so their descriptions and advice can be
        // read; the hidden list never takes it.
        if (control.kind == WindowControl::Kind::Value)
            widget->setFocusPolicy(Qt::TabFocus);
        else if (control.kind == WindowControl::Kind::List && control.tabPlace == 0)
            widget->setFocusPolicy(Qt::NoFocus);
    }
    std::sort(stops.begin(), stops.end());
    // The offers in the status bar come last, as the bar is read last; Tab passes them while hidden.
    stops.append({0, m_convertOfferButton});
    stops.append({0, m_discOfferButton});
    for (qsizetype k = 1; k < stops.size(); ++k)
        setTabOrder(stops.at(k - 1).second, stops.at(k).second);
}

void Form1::InitWindow()
{
    acceptDropsEverywhere();
    m_lists->list(TrackTable::Fullpath)->hide();
    setStatusPointSize(TwipLayout::StartStatusPointSize);
    setStatusText(WindowTexts::DropHint);
    m_count->clear();
    m_time->clear();
    m_size->clear();
    m_create->setEnabled(true);
    m_check1->setChecked(false);
}

bool Form1::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove:
        // Any data is let through (a drop without files still refreshes the totals), never as a move.
        takeWithoutMoving(static_cast<QDragMoveEvent*>(event));
        return true;
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        takeWithoutMoving(drop);
        AddDroppedFiles(drop->mimeData());
        return true;
    }
    case QEvent::MouseButtonRelease:
        if (watched == m_label14 && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton &&
            m_label14->rect().contains(static_cast<QMouseEvent*>(event)->position().toPoint())) {
            m_check1->toggle();
            return true;
        }
        break;
    default:
        break;
    }
    return QMainWindow::eventFilter(watched, event);
}

void Form1::AddDroppedFiles(const QMimeData* dropped)
{
    AddFiles(droppedPaths(dropped));
}

void Form1::AddFiles(const QStringList& paths)
{
    // The offer belongs to the drop before: an answer for it must not come in the middle of this one.
    withdrawConvertOffer();
    DropIntake drop;
    {
        // One busy cursor for the whole drop; it gives way while a message box waits for the user.
        std::optional<BusyCursor> busy(std::in_place);
        drop = takeDroppedFiles(paths, TrackTable::MaxRows - m_table->rowCount(), [this, &busy](const QString& text) {
            busy.reset();
            showRejection(text);
            busy.emplace();
        });
    }

    // Rows taken before a rejection stay, and the totals and the Create state are refreshed even
    // then, so no row lacks its start time and Create never stays enabled over a wrong format.
    if (!drop.tracks.isEmpty())
        m_table->appendTracks(drop.tracks);
    m_table->CalcTotals();
    applyFormatJudgement();
    if (drop.stoppedWith)
        setStatusText(*drop.stoppedWith, refusalAdvice(drop));
    // Only a refusal leaves files worth converting: files left over by a full table could not join
    // it as converted copies either.
    if (drop.refusedAt >= 0)
        offerConversion(paths.mid(drop.refusedAt));
}

// The left-over files are read off this thread; the offer shows when they answer.
void Form1::offerConversion(const QStringList& leftOver)
{
    m_offer = new ConvertOffer(m_probe, this);
    connect(m_offer, &ConvertOffer::answered, this, &Form1::showConvertOffer);
    m_offer->start(leftOver);
}

void Form1::showConvertOffer(const QStringList& convertible, bool worthOffering)
{
    // Called from the offer's own signal: it goes once the signal has returned.
    m_offer->deleteLater();
    m_offer = nullptr;
    if (!worthOffering)
        return;
    m_offered = convertible;
    updateStatusOffers();
}

// A late answer of an offer withdrawn goes nowhere: the offer goes with its reading.
void Form1::withdrawConvertOffer()
{
    delete m_offer;
    m_offer = nullptr;
    m_offered.clear();
    updateStatusOffers();
}

// "変換..." for the drop's left-over files or the table's rows in other formats, "DVDを作成..." for a
// table of one DVD-Video format; the conversion's offer waits while its dialog is open.
void Form1::updateStatusOffers()
{
    const bool discReady = OneDvdFormat(*m_table);
    const bool rowsToConvert = m_table->rowCount() > 0 && !discReady;
    const QString description = !m_offered.isEmpty() ? WindowTexts::ConvertOfferDescription.arg(m_offered.size())
                                                     : WindowTexts::ConvertRowsOfferDescription;
    m_convertOfferButton->setAccessibleDescription(description);
    m_convertOfferButton->setToolTip(description);
    m_convertOfferButton->setVisible(!m_converting && (!m_offered.isEmpty() || rowsToConvert));
    m_discOfferButton->setVisible(discReady);
}

void Form1::showRejection(const QString& text)
{
    QMessageBox box(QMessageBox::Critical, WindowTexts::ErrorTitle, text, QMessageBox::Ok, this);
    box.exec();
}

void Form1::setStatusText(const QString& text, const QString& advice)
{
    m_statusLabel->setText(text);
    m_statusLabel->setAccessibleName(text);
    // The tip repeats the whole text, as the longest texts do not fit a narrow window.
    m_statusLabel->setToolTip(advice.isEmpty() ? text : text + u'\n' + advice);
    m_statusLabel->setAccessibleDescription(advice.isEmpty() ? WindowTexts::StatusDescription
                                                             : WindowTexts::StatusDescription +
                                                                   WindowTexts::DescriptionJoin + advice);
}

void Form1::setStatusPointSize(int points)
{
    QFont statusFont = m_statusLabel->font();
    statusFont.setPointSize(points);
    m_statusLabel->setFont(statusFont);
}

void Form1::showTotals()
{
    const Totals& totals = m_table->totals();
    const std::pair<QLabel*, QString> shown[] = {{m_count, totals.count}, {m_time, totals.time}, {m_size, totals.size}};
    for (const auto& [label, text] : shown) {
        label->setText(text);
        label->setAccessibleName(text);
    }

    const TotalsAdvice advice = totalsAdvice(m_table->rowCount(), totals.size);
    setAdvice(m_count, WindowTexts::CountDescription, advice.count);
    setAdvice(m_size, WindowTexts::SizeDescription, advice.size);
    QPalette palette; // empty: the label follows its parent again
    if (advice.overSingleLayer)
        palette.setColor(QPalette::WindowText, MarkColor);
    m_size->setPalette(palette);
}

void Form1::applyFormatJudgement()
{
    const CreateState state = judgeDvdFormat(*m_table);
    m_create->setEnabled(state.createEnabled);
    // The texts stay as they are; the advice points to the conversion that makes the set fit.
    setStatusText(state.statusText, state.createEnabled ? QString() : WindowTexts::NotDvdAdvice);
    updateStatusOffers();
}

// The dialog is modal to the window, so the rows it offers stay where they are while it is open.
// However it is opened, the dialog ends the offer of the last drop.
void Form1::openConvertDialog(QStringList files)
{
    m_converting = true;
    withdrawConvertOffer();
    auto* dialog = new ConvertDialog(m_table, this, m_probe, m_converters);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &ConvertDialog::tableChanged, this, &Form1::afterConversion);
    connect(dialog, &QDialog::finished, this, [this] {
        m_converting = false;
        updateStatusOffers();
    });
    if (!files.isEmpty())
        dialog->addFiles(files);
    dialog->open();
}

// Modal like the conversion, so the rows stay as they are while the disc is made from them.
void Form1::openDiscDialog()
{
    auto* dialog = new DiscDialog(m_table, m_programDir, m_copyTags, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
}

// Converted files took their rows' places: the totals and the format judgement run as after a drop.
void Form1::afterConversion(const QList<ConvertedFile>& copies)
{
    for (const ConvertedFile& copy : copies) {
        if (!copy.tags.album.isEmpty() || !copy.tags.artist.isEmpty())
            m_copyTags.insert(QDir::cleanPath(QDir::fromNativeSeparators(copy.outputPath)), copy.tags);
    }
    m_table->CalcTotals();
    applyFormatJudgement();
}

void Form1::onDeleteClicked()
{
    if (m_lists->DeleteRow())
        applyFormatJudgement();
}

void Form1::onCreateClicked()
{
    const CreateOutcome outcome = CreateProject(*m_table, m_programDir, m_documentsLocation, m_check1->isChecked());
    // The fixed texts stay as they are; the tip names the folder, which need not be the program's.
    const QString folder = outcome.folder.isEmpty() ? QString() : WindowTexts::OutputFolderAdvice + outcome.folder;
    switch (outcome.result) {
    case CreateOutcome::Result::NothingToDo:
        break;
    case CreateOutcome::Result::Refused:
        setStatusText(outcome.statusText);
        break;
    case CreateOutcome::Result::Failed:
        setStatusText(outcome.statusText, folder);
        break;
    case CreateOutcome::Result::Written:
        m_create->setEnabled(false);
        setStatusPointSize(DoneStatusPointSize);
        setStatusText(outcome.statusText, folder);
        break;
    }
}

void Form1::closeEvent(QCloseEvent* event)
{
    const auto* disc = findChild<DiscDialog*>();
    if (disc && disc->isRunning()) {
        QMessageBox ask(QMessageBox::Question, WindowTexts::DiscTitle, WindowTexts::StopRunQuestion,
                        QMessageBox::Yes | QMessageBox::No, this);
        ask.setDefaultButton(QMessageBox::No);
        if (ask.exec() != QMessageBox::Yes) {
            event->ignore();
            return;
        }
    }
    QMainWindow::closeEvent(event);
}

void Form1::QuitProgram()
{
    close();
    QCoreApplication::quit();
}

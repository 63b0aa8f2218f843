#include "form1.h"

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

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDropEvent>
#include <QGroupBox>
#include <QLabel>
#include <QListView>
#include <QMessageBox>
#include <QMimeData>
#include <QMouseEvent>
#include <QPushButton>
#include <QShortcut>
#include <QStatusBar>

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

} // namespace

Form1::Form1(const QString& programDir, QWidget* parent)
    : QMainWindow(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                              Qt::WindowCloseButtonHint),
      m_programDir(programDir), m_table(new TrackTable(this))
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(WindowTexts::Caption);
    setFont(TwipLayout::interfaceFont(font()));
    const TwipLayout layout(*this);

    auto* client = new QWidget(this);
    client->setObjectName(QStringLiteral("client"));
    setCentralWidget(client);

    QGroupBox* frame2 =
        addFrame(client, QStringLiteral("Frame2"), WindowTexts::TotalsFrameName, layout.rect(120, 0, 2775, 1215));
    addLabel(frame2, QStringLiteral("Label10"), WindowTexts::CountCaption, layout.rect(120, 240, 735, 255));
    m_count = addLabel(frame2, QStringLiteral("sokyokusu"), {}, layout.rect(960, 240, 735, 255));
    addLabel(frame2, QStringLiteral("Label11"), WindowTexts::TimeCaption, layout.rect(120, 480, 855, 255));
    m_time = addLabel(frame2, QStringLiteral("soujikansu"), {}, layout.rect(960, 480, 1095, 255));
    addLabel(frame2, QStringLiteral("Label12"), WindowTexts::SizeCaption, layout.rect(120, 720, 1575, 255));
    m_size = addLabel(frame2, QStringLiteral("souflsz"), {}, layout.rect(1560, 720, 1095, 255));
    m_count->setAccessibleDescription(WindowTexts::CountDescription);
    m_time->setAccessibleDescription(WindowTexts::TimeDescription);
    m_size->setAccessibleDescription(WindowTexts::SizeDescription);

    m_check1 = new QCheckBox(client);
    m_check1->setObjectName(QStringLiteral("Check1"));
    m_check1->setAccessibleName(WindowTexts::TitleList);
    // The box's place is fixed; it grows where the style's check mark is larger than its box.
    const QRect checkRect = layout.rect(4560, 840, 255, 180);
    m_check1->setGeometry(QRect(checkRect.topLeft(), checkRect.size().expandedTo(m_check1->sizeHint())));
    // The box is too narrow for its caption; the label beside it carries the text and toggles it.
    m_label14 = addLabel(client, QStringLiteral("Label14"), WindowTexts::TitleList, layout.rect(4920, 840, 1695, 255));
    m_label14->setAccessibleName(WindowTexts::TitleList);
    m_label14->setBuddy(m_check1);
    m_label14->installEventFilter(this);

    QGroupBox* frame3 =
        addFrame(client, QStringLiteral("Frame3"), WindowTexts::CommandsFrameName, layout.rect(6720, 0, 3855, 1215));
    m_create = addButton(frame3, QStringLiteral("jikkou"), WindowTexts::Create, layout.rect(360, 240, 1575, 735));
    m_quit = addButton(frame3, QStringLiteral("owari"), WindowTexts::Quit, layout.rect(2040, 240, 1455, 735));

    QGroupBox* frame1 =
        addFrame(client, QStringLiteral("Frame1"), WindowTexts::TableFrameName, layout.rect(120, 1200, 10455, 2655));
    m_delete = addButton(frame1, QStringLiteral("itemdel"), WindowTexts::Delete, layout.rect(2160, 360, 735, 300));
    m_up = addButton(frame1, QStringLiteral("itemup"), WindowTexts::Up, layout.rect(3000, 360, 735, 300));
    m_down = addButton(frame1, QStringLiteral("itemdown"), WindowTexts::Down, layout.rect(3000, 2280, 735, 300));
    m_lists = new TrackLists(m_table, frame1, client, layout, this);
    addColumnHeaders(frame1, layout);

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

// The frames have no caption; the name tells screen readers what they group.
QGroupBox* Form1::addFrame(QWidget* parent, const QString& name, const QString& accessibleName, const QRect& geometry)
{
    auto* frame = new QGroupBox(parent);
    frame->setObjectName(name);
    frame->setAccessibleName(accessibleName);
    frame->setGeometry(geometry);
    return frame;
}

QLabel* Form1::addLabel(QWidget* parent, const QString& name, const QString& text, const QRect& geometry)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setAccessibleName(text);
    label->setTextFormat(Qt::PlainText);
    label->setGeometry(geometry);
    return label;
}

QPushButton* Form1::addButton(QWidget* parent, const QString& name, const QString& text, const QRect& geometry)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(name);
    button->setAccessibleName(text);
    button->setGeometry(geometry);
    return button;
}

void Form1::addColumnHeaders(QWidget* tableFrame, const TwipLayout& layout)
{
    struct Header
    {
        const char* name;
        TrackTable::Column column;
        int left;
        int width;
    };
    const Header headers[] = {
        {"Label2", TrackTable::Name, 600, 1215},    {"Label3", TrackTable::Time, 4200, 615},
        {"Label9", TrackTable::Seconds, 5280, 615}, {"Label4", TrackTable::Elapsed, 6000, 975},
        {"Label5", TrackTable::Size, 7200, 1215},   {"Label7", TrackTable::Bits, 8760, 495},
        {"Label8", TrackTable::Rate, 9480, 855},
    };
    for (const Header& header : headers) {
        addLabel(tableFrame, QString::fromLatin1(header.name), TrackTable::headerCaption(header.column),
                 layout.rect(header.left, 480, header.width, 255));
    }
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
    connect(m_convert, &QAction::triggered, this, &Form1::openConvertDialog);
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
    const std::pair<QWidget*, QString> described[] = {
        {m_check1, WindowTexts::CheckDescription},
        {m_create, WindowTexts::CreateDescription},
        {m_quit, WindowTexts::QuitDescription},
        {m_delete, WindowTexts::DeleteDescription},
        {m_up, WindowTexts::UpDescription},
        {m_down, WindowTexts::DownDescription},
        {m_lists->list(TrackTable::Name), WindowTexts::NameListDescription},
        {m_lists->list(TrackTable::Time), WindowTexts::TimeListDescription},
        {m_lists->list(TrackTable::Seconds), WindowTexts::SecondsListDescription},
        {m_lists->list(TrackTable::Elapsed), WindowTexts::ElapsedListDescription},
        {m_lists->list(TrackTable::Size), WindowTexts::SizeListDescription},
        {m_lists->list(TrackTable::Bits), WindowTexts::BitsListDescription},
        {m_lists->list(TrackTable::Rate), WindowTexts::RateListDescription},
    };
    for (const auto& [widget, description] : described) {
        widget->setAccessibleDescription(description);
        widget->setToolTip(description);
    }

    // The totals take the focus from the keyboard only, so their descriptions and advice can be read.
    for (QLabel* total : {m_count, m_time, m_size})
        total->setFocusPolicy(Qt::TabFocus);
    m_lists->list(TrackTable::Fullpath)->setFocusPolicy(Qt::NoFocus);

    const QList<QWidget*> order = {
        m_count,
        m_time,
        m_size,
        m_check1,
        m_create,
        m_quit,
        m_delete,
        m_up,
        m_lists->list(TrackTable::Name),
        m_lists->list(TrackTable::Time),
        m_lists->list(TrackTable::Seconds),
        m_lists->list(TrackTable::Elapsed),
        m_lists->list(TrackTable::Size),
        m_lists->list(TrackTable::Bits),
        m_lists->list(TrackTable::Rate),
        m_down,
    };
    for (qsizetype k = 1; k < order.size(); ++k)
        setTabOrder(order.at(k - 1), order.at(k));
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
    DropIntake drop;
    {
        // One busy cursor for the whole drop; it gives way while a message box waits for the user.
        std::optional<BusyCursor> busy(std::in_place);
        drop = takeDroppedFiles(droppedPaths(dropped), TrackTable::MaxRows - m_table->rowCount(),
                                [this, &busy](const QString& text) {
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
        setStatusText(*drop.stoppedWith, drop.advice);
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
}

// The dialog is modal to the window, so the rows it offers stay where they are while it is open.
void Form1::openConvertDialog()
{
    auto* dialog = new ConvertDialog(m_table, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &ConvertDialog::tableChanged, this, &Form1::afterConversion);
    dialog->open();
}

// Modal like the conversion, so the rows stay as they are while the disc is made from them.
void Form1::openDiscDialog()
{
    auto* dialog = new DiscDialog(m_table, m_programDir, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
}

// Converted files took their rows' places: the totals and the format judgement run as after a drop.
void Form1::afterConversion()
{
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
    const CreateOutcome outcome = CreateProject(*m_table, m_programDir, m_check1->isChecked());
    switch (outcome.result) {
    case CreateOutcome::Result::NothingToDo:
        break;
    case CreateOutcome::Result::Refused:
    case CreateOutcome::Result::Failed:
        setStatusText(outcome.statusText);
        break;
    case CreateOutcome::Result::Written:
        m_create->setEnabled(false);
        setStatusPointSize(DoneStatusPointSize);
        setStatusText(outcome.statusText);
        break;
    }
}

void Form1::QuitProgram()
{
    close();
    QCoreApplication::quit();
}

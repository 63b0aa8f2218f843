// The main window: shows the track table, the totals and the status, and binds user actions.
#include "form1.h"

#include "intake/trackrow.h"
#include "markdelegate.h"
#include "output/createproject.h"
#include "table/formatcheck.h"
#include "table/texts.h"
#include "table/tracktable.h"
#include "texts.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QDropEvent>
#include <QGroupBox>
#include <QLabel>
#include <QListView>
#include <QMessageBox>
#include <QMimeData>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QShortcut>
#include <QStatusBar>
#include <QStyle>
#include <QUrl>

#include <algorithm>
#include <optional>
#include <utility>

namespace {

// The layout is given in twips of the window's first form: 1440 to the logical inch.
constexpr double TwipsPerInch = 1440.0;
// The outer size of the window in twips and what its frame took of it (4-pixel borders and a
// 22-pixel caption at 96 dots per inch), so the client area keeps the layout's proportions.
constexpr int OuterWidth = 10740;
constexpr int OuterHeight = 4680;
constexpr int FrameWidth = 120;
constexpr int FrameHeight = 450;
constexpr int StatusBarHeight = 375;
// The layout was drawn for a narrow 9-point Japanese interface font. Where the fonts at hand are
// wider, the whole layout grows by one factor (never shrinks) until the widest texts fit, so the
// proportions stay and no value is cut off.
constexpr double InterfacePointSize = 9.0;
constexpr double LargestLayoutScale = 2.0;
constexpr int StartStatusPointSize = 10;
constexpr int DoneStatusPointSize = 8;

// Disc capacities in bytes, for the share the audio takes; the picture and disc structures come on top.
constexpr qint64 SingleLayerBytes = 4700372992;
constexpr qint64 DualLayerBytes = 8543666176;
// More chapters than this, and many authoring tools and players give up.
constexpr int CommonChapterLimit = 99;
// The extensible format tag many editors write for 24-bit audio; such a file is refused as not PCM.
constexpr quint16 ExtensibleFormatTag = 0xFFFE;
// Marked values: dark enough to read on the window's background.
const QColor MarkColor(0xC0, 0x00, 0x00);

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

QString percentOf(qint64 part, qint64 whole)
{
    // Fixed form, whatever the locale, like every number the window shows.
    return QString::number(100.0 * double(part) / double(whole), 'f', 1);
}

bool isExtensibleRefusal(const TrackIntake& intake)
{
    // The status-text report is the not-PCM one; the tag says which form was refused.
    return intake.report.kind == WavReport::Kind::StatusText && intake.header.formatTag == ExtensibleFormatTag;
}

// The window only reads what is dropped. A drop taken as a move would tell the source (a file
// manager, when the user holds Shift) to delete the files it handed over, so a drop is always taken
// as a copy or a link; when the source offers nothing but a move, the answer is "nothing was done",
// which leaves its files where they are.
void takeWithoutMoving(QDropEvent* event)
{
    for (const Qt::DropAction action : {Qt::CopyAction, Qt::LinkAction}) {
        if (event->possibleActions() & action) {
            event->setDropAction(action);
            event->accept();
            return;
        }
    }
    if (event->type() == QEvent::Drop)
        event->setDropAction(Qt::IgnoreAction);
    event->accept();
}

int selectedRow(const QListView* view)
{
    const QModelIndexList selected = view->selectionModel()->selectedIndexes();
    return selected.isEmpty() ? -1 : selected.first().row();
}

int topRow(const QListView* view)
{
    // With ScrollPerItem the scroll bar counts rows, so its value is the top row.
    return view->verticalScrollBar()->value();
}

void selectRow(QListView* view, int row)
{
    QItemSelectionModel* selection = view->selectionModel();
    if (row < 0) {
        selection->clear();
        return;
    }
    selection->setCurrentIndex(view->model()->index(row, view->modelColumn()), QItemSelectionModel::ClearAndSelect);
}

void setTopRow(QListView* view, int row)
{
    // A view that has not laid out its new rows yet would clamp the value to its old range.
    if (view->verticalScrollBar()->maximum() < row)
        view->doItemsLayout();
    view->verticalScrollBar()->setValue(row);
}

} // namespace

Form1::Form1(const QString& programDir, QWidget* parent)
    : QMainWindow(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                              Qt::WindowCloseButtonHint),
      m_programDir(programDir), m_table(new TrackTable(this))
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(WindowTexts::Caption);
    setFont(interfaceFont());
    m_layoutScale = layoutScale();

    auto* client = new QWidget(this);
    client->setObjectName(QStringLiteral("client"));
    setCentralWidget(client);

    m_frame2 = new QGroupBox(client);
    m_frame2->setObjectName(QStringLiteral("Frame2"));
    m_frame2->setAccessibleName(WindowTexts::TotalsFrameName);
    m_frame2->setGeometry(twipRect(120, 0, 2775, 1215));
    addLabel(m_frame2, QStringLiteral("Label10"), WindowTexts::CountCaption, twipRect(120, 240, 735, 255));
    m_count = addLabel(m_frame2, QStringLiteral("sokyokusu"), {}, twipRect(960, 240, 735, 255));
    addLabel(m_frame2, QStringLiteral("Label11"), WindowTexts::TimeCaption, twipRect(120, 480, 855, 255));
    m_time = addLabel(m_frame2, QStringLiteral("soujikansu"), {}, twipRect(960, 480, 1095, 255));
    addLabel(m_frame2, QStringLiteral("Label12"), WindowTexts::SizeCaption, twipRect(120, 720, 1575, 255));
    m_size = addLabel(m_frame2, QStringLiteral("souflsz"), {}, twipRect(1560, 720, 1095, 255));
    m_count->setAccessibleDescription(WindowTexts::CountDescription);
    m_time->setAccessibleDescription(WindowTexts::TimeDescription);
    m_size->setAccessibleDescription(WindowTexts::SizeDescription);

    m_check1 = new QCheckBox(client);
    m_check1->setObjectName(QStringLiteral("Check1"));
    m_check1->setAccessibleName(WindowTexts::TitleList);
    // The box's place is fixed; it grows where today's check mark is larger than the old box.
    const QRect checkRect = twipRect(4560, 840, 255, 180);
    m_check1->setGeometry(QRect(checkRect.topLeft(), checkRect.size().expandedTo(m_check1->sizeHint())));
    // The box is too narrow for its caption; the label beside it carries the text and toggles it.
    m_label14 = addLabel(client, QStringLiteral("Label14"), WindowTexts::TitleList, twipRect(4920, 840, 1695, 255));
    m_label14->setAccessibleName(WindowTexts::TitleList);
    m_label14->setBuddy(m_check1);
    m_label14->installEventFilter(this);

    m_frame3 = new QGroupBox(client);
    m_frame3->setObjectName(QStringLiteral("Frame3"));
    m_frame3->setAccessibleName(WindowTexts::CommandsFrameName);
    m_frame3->setGeometry(twipRect(6720, 0, 3855, 1215));
    m_create = addButton(m_frame3, QStringLiteral("jikkou"), WindowTexts::Create, twipRect(360, 240, 1575, 735));
    m_quit = addButton(m_frame3, QStringLiteral("owari"), WindowTexts::Quit, twipRect(2040, 240, 1455, 735));

    m_frame1 = new QGroupBox(client);
    m_frame1->setObjectName(QStringLiteral("Frame1"));
    m_frame1->setAccessibleName(WindowTexts::TableFrameName);
    m_frame1->setGeometry(twipRect(120, 1200, 10455, 2655));
    m_delete = addButton(m_frame1, QStringLiteral("itemdel"), WindowTexts::Delete, twipRect(2160, 360, 735, 300));
    m_up = addButton(m_frame1, QStringLiteral("itemup"), WindowTexts::Up, twipRect(3000, 360, 735, 300));
    m_down = addButton(m_frame1, QStringLiteral("itemdown"), WindowTexts::Down, twipRect(3000, 2280, 735, 300));

    m_lists[TrackTable::Name] = addList(m_frame1, 1, TrackTable::Name, twipRect(120, 720, 3615, 1500));
    m_lists[TrackTable::Time] = addList(m_frame1, 2, TrackTable::Time, twipRect(3840, 720, 1215, 1500));
    m_lists[TrackTable::Seconds] = addList(m_frame1, 7, TrackTable::Seconds, twipRect(5160, 720, 735, 1500));
    m_lists[TrackTable::Elapsed] = addList(m_frame1, 3, TrackTable::Elapsed, twipRect(6000, 720, 975, 1500));
    m_lists[TrackTable::Size] = addList(m_frame1, 4, TrackTable::Size, twipRect(7080, 720, 1455, 1500));
    m_lists[TrackTable::Bits] = addList(m_frame1, 5, TrackTable::Bits, twipRect(8640, 720, 615, 1500));
    m_lists[TrackTable::Rate] = addList(m_frame1, 6, TrackTable::Rate, twipRect(9360, 720, 975, 1500));
    m_lists[TrackTable::Fullpath] = addList(client, 8, TrackTable::Fullpath, twipRect(3120, 120, 1695, 240));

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
        addLabel(m_frame1, QString::fromLatin1(header.name), TrackTable::headerCaption(header.column),
                 twipRect(header.left, 480, header.width, 255));
    }

    auto* statusBar = new QStatusBar(this);
    statusBar->setObjectName(QStringLiteral("StatusBar1"));
    statusBar->setSizeGripEnabled(false);
    statusBar->setFixedHeight(px(StatusBarHeight));
    m_statusLabel = new QLabel(statusBar);
    m_statusLabel->setObjectName(QStringLiteral("StatusLine"));
    m_statusLabel->setAccessibleDescription(WindowTexts::StatusDescription);
    m_statusLabel->setTextFormat(Qt::PlainText);
    statusBar->addWidget(m_statusLabel, 1);
    setStatusBar(statusBar);

    // The controls keep their places; a wider window only gives a long status text more room.
    resize(px(OuterWidth - FrameWidth), px(OuterHeight - FrameHeight));
    setMinimumSize(size());
    setMaximumHeight(height());

    connect(m_table, &TrackTable::totalsChanged, this, &Form1::showTotals);
    // Keys move the selection without a click, and a click on the row already selected changes
    // nothing in the selection model: both reach SyncSelection.
    connect(m_lists[TrackTable::Name]->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &Form1::SyncSelection);
    connect(m_lists[TrackTable::Name], &QListView::clicked, this, &Form1::SyncSelection);
    connect(m_lists[TrackTable::Name]->verticalScrollBar(), &QScrollBar::valueChanged, this, &Form1::SyncScroll);
    connect(m_delete, &QPushButton::clicked, this, &Form1::DeleteRow);
    connect(m_up, &QPushButton::clicked, this, &Form1::MoveRowUp);
    connect(m_down, &QPushButton::clicked, this, &Form1::MoveRowDown);
    connect(m_create, &QPushButton::clicked, this, &Form1::CreateProject);
    connect(m_quit, &QPushButton::clicked, this, &Form1::QuitProgram);

    // Marks beside the texts: a doubtful header on the name, a format unlike the first row's on
    // bits and rate (whose texts also turn red, as Create will refuse the set).
    const QIcon warning = style()->standardIcon(QStyle::SP_MessageBoxWarning);
    m_lists[TrackTable::Name]->setItemDelegate(new MarkDelegate(warning, QColor(), this));
    auto* formatMarks = new MarkDelegate(warning, MarkColor, this);
    m_lists[TrackTable::Bits]->setItemDelegate(formatMarks);
    m_lists[TrackTable::Rate]->setItemDelegate(formatMarks);

    bindKeys();
    setReadingOrder();

    InitWindow();
}

int Form1::px(int twips) const
{
    return qRound(twips * m_layoutScale * logicalDpiY() / TwipsPerInch);
}

QRect Form1::twipRect(int left, int top, int width, int height) const
{
    return {px(left), px(top), px(width), px(height)};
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

QListView* Form1::addList(QWidget* parent, int number, int column, const QRect& geometry)
{
    auto* list = new QListView(parent);
    list->setObjectName(QStringLiteral("List") + QString::number(number));
    list->setAccessibleName(TrackTable::headerCaption(TrackTable::Column(column)));
    list->setModel(m_table); // every view gets its own selection model
    list->setModelColumn(column);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setUniformItemSizes(true);
    list->setGeometry(geometry);
    return list;
}

QFont Form1::interfaceFont() const
{
    QFont interface = font();
    interface.setFamilies({QStringLiteral("Yu Gothic UI"), QStringLiteral("Meiryo UI"), QStringLiteral("MS UI Gothic"),
                           QStringLiteral("Noto Sans CJK JP"), interface.family()});
    interface.setPointSizeF(InterfacePointSize);
    return interface;
}

double Form1::layoutScale() const
{
    const QFontMetrics metrics(font());
    QFont statusFont = font();
    statusFont.setPointSize(StartStatusPointSize);
    const QFontMetrics statusMetrics(statusFont);

    // A list's text shares its box with the frame, the item margins and a vertical scroll bar.
    const int listChrome =
        2 * style()->pixelMetric(QStyle::PM_DefaultFrameWidth) + style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 8;
    const int buttonChrome = 2 * style()->pixelMetric(QStyle::PM_ButtonMargin) + 4;
    const int labelChrome = 2;

    struct Need
    {
        int pixels; // the text and what surrounds it
        int twips;  // the width the layout gives it
    };
    const Need needs[] = {
        // The widest values of each column and of the totals.
        {metrics.horizontalAdvance(QStringLiteral("00:00:00:00")) + listChrome, 1215},
        // Seconds up to a quarter of an hour and start times up to a day; longer ones elide.
        {metrics.horizontalAdvance(QStringLiteral("999.99")) + listChrome, 735},
        {metrics.horizontalAdvance(QStringLiteral("99999.99")) + listChrome, 975},
        {metrics.horizontalAdvance(QStringLiteral("2147483647")) + listChrome, 1455},
        {metrics.horizontalAdvance(QStringLiteral("192000")) + listChrome, 975},
        {metrics.horizontalAdvance(QStringLiteral("00:00:00:00")) + labelChrome, 1095},
        {metrics.horizontalAdvance(QStringLiteral("99,999,999,999")) + labelChrome, 1095},
        // Captions in their own boxes.
        {metrics.horizontalAdvance(WindowTexts::CountCaption) + labelChrome, 735},
        {metrics.horizontalAdvance(WindowTexts::TimeCaption) + labelChrome, 855},
        {metrics.horizontalAdvance(WindowTexts::SizeCaption) + labelChrome, 1575},
        {metrics.horizontalAdvance(WindowTexts::TitleList) + labelChrome, 1695},
        {metrics.horizontalAdvance(TableTexts::HeaderName) + labelChrome, 1215},
        {metrics.horizontalAdvance(TableTexts::HeaderSize) + labelChrome, 1215},
        {metrics.horizontalAdvance(TableTexts::HeaderElapsed) + labelChrome, 975},
        {metrics.horizontalAdvance(TableTexts::HeaderRate) + labelChrome, 855},
        {metrics.horizontalAdvance(WindowTexts::Delete) + buttonChrome, 735},
        {metrics.horizontalAdvance(WindowTexts::Up) + buttonChrome, 735},
        // The longest status text in the width of the window.
        {statusMetrics.horizontalAdvance(TableTexts::NotDvdFormat) + 16, OuterWidth - FrameWidth},
    };

    const double pixelsPerTwip = logicalDpiY() / TwipsPerInch;
    double scale = 1.0;
    for (const Need& need : needs)
        scale = std::max(scale, need.pixels / (need.twips * pixelsPerTwip));
    return std::min(scale, LargestLayoutScale);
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
    const std::pair<QKeySequence, void (Form1::*)()> keys[] = {
        {QKeySequence(Qt::Key_Delete), &Form1::DeleteRow},
        {QKeySequence(Qt::ALT | Qt::Key_Up), &Form1::MoveRowUp},
        {QKeySequence(Qt::ALT | Qt::Key_Down), &Form1::MoveRowDown},
    };
    for (const auto& [key, operation] : keys) {
        auto* shortcut = new QShortcut(key, this);
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, this, operation);
    }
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
        {m_lists[TrackTable::Name], WindowTexts::NameListDescription},
        {m_lists[TrackTable::Time], WindowTexts::TimeListDescription},
        {m_lists[TrackTable::Seconds], WindowTexts::SecondsListDescription},
        {m_lists[TrackTable::Elapsed], WindowTexts::ElapsedListDescription},
        {m_lists[TrackTable::Size], WindowTexts::SizeListDescription},
        {m_lists[TrackTable::Bits], WindowTexts::BitsListDescription},
        {m_lists[TrackTable::Rate], WindowTexts::RateListDescription},
    };
    for (const auto& [widget, description] : described) {
        widget->setAccessibleDescription(description);
        widget->setToolTip(description);
    }

    // The totals take the focus from the keyboard only, so their descriptions and advice can be read.
    for (QLabel* total : {m_count, m_time, m_size})
        total->setFocusPolicy(Qt::TabFocus);
    m_lists[TrackTable::Fullpath]->setFocusPolicy(Qt::NoFocus);

    const QList<QWidget*> order = {
        m_count,
        m_time,
        m_size,
        m_check1,
        m_create,
        m_quit,
        m_delete,
        m_up,
        m_lists[TrackTable::Name],
        m_lists[TrackTable::Time],
        m_lists[TrackTable::Seconds],
        m_lists[TrackTable::Elapsed],
        m_lists[TrackTable::Size],
        m_lists[TrackTable::Bits],
        m_lists[TrackTable::Rate],
        m_down,
    };
    for (qsizetype k = 1; k < order.size(); ++k)
        setTabOrder(order.at(k - 1), order.at(k));
}

void Form1::InitWindow()
{
    acceptDropsEverywhere();
    m_lists[TrackTable::Fullpath]->hide();
    setStatusPointSize(StartStatusPointSize);
    setStatusText(WindowTexts::DropHint);
    m_count->clear();
    m_time->clear();
    m_size->clear();
    setCreateEnabled(true);
    m_check1->setChecked(false);
}

bool Form1::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove:
        // Any data is let through: a drop without files still refreshes the totals.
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
    QStringList paths;
    if (dropped && dropped->hasUrls()) {
        for (const QUrl& url : dropped->urls()) {
            if (url.isLocalFile())
                paths.append(QDir::toNativeSeparators(url.toLocalFile()));
        }
    }

    QList<TrackRow> rows;
    QList<WavHeader> headers; // beside the rows, for the advisory tips only
    rows.reserve(paths.size());
    headers.reserve(paths.size());
    std::optional<QString> stoppedWith;
    QString statusAdvice;
    // One busy cursor for the whole drop; it gives way while a message box waits for the user.
    std::optional<BusyCursor> busy(std::in_place);
    for (const QString& path : paths) {
        if (m_table->rowCount() + rows.size() >= TrackTable::MaxRows) {
            stoppedWith = WindowTexts::TooManyTracks;
            break;
        }
        TrackIntake intake = inspectTrack(path);
        if (intake.row) {
            rows.append(std::move(*intake.row));
            headers.append(intake.header);
            continue;
        }
        if (isExtensibleRefusal(intake))
            statusAdvice = intake.report.text + u'\n' + WindowTexts::ExtensibleAdvice;
        if (intake.report.kind == WavReport::Kind::MessageBox) {
            busy.reset();
            showRejection(intake.report.text);
            busy.emplace();
        } else if (intake.report.kind == WavReport::Kind::StatusText) {
            setStatusText(intake.report.text);
        }
        stoppedWith = WindowTexts::DropFailed;
        break;
    }

    // Rows taken before a rejection stay, and the totals and the Create state are refreshed even
    // then, so no row lacks its start time and Create never stays enabled over a wrong format.
    if (!rows.isEmpty())
        m_table->appendRows(rows, headers);
    m_table->CalcTotals();
    applyFormatJudgement();
    if (stoppedWith)
        setStatusText(*stoppedWith, statusAdvice);
}

void Form1::showRejection(const QString& text)
{
    QMessageBox box(QMessageBox::Critical, WindowTexts::ErrorTitle, text, QMessageBox::Ok, this);
    box.exec();
}

void Form1::setStatusText(const QString& text, const QString& advice)
{
    m_status.text = text;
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
    m_status.pointSize = points;
    QFont statusFont = m_statusLabel->font();
    statusFont.setPointSize(points);
    m_statusLabel->setFont(statusFont);
}

void Form1::setCreateEnabled(bool enabled)
{
    m_create->setEnabled(enabled);
}

void Form1::showTotals()
{
    const Totals& totals = m_table->totals();
    const std::pair<QLabel*, QString> shown[] = {{m_count, totals.count}, {m_time, totals.time}, {m_size, totals.size}};
    for (const auto& [label, text] : shown) {
        label->setText(text);
        label->setAccessibleName(text);
    }
    showTotalsAdvice();
}

void Form1::showTotalsAdvice()
{
    setAdvice(m_count, WindowTexts::CountDescription,
              m_table->rowCount() > CommonChapterLimit ? WindowTexts::ManyChapters : QString());

    // Read back from the text shown, so the share always matches the total the user sees.
    bool isNumber = false;
    const qint64 total = QString(m_table->totals().size).remove(u',').toLongLong(&isNumber);
    QString capacity;
    if (isNumber && total > 0) {
        if (total > SingleLayerBytes)
            capacity += WindowTexts::OverSingleLayer;
        if (total > DualLayerBytes)
            capacity += WindowTexts::OverDualLayer;
        capacity += WindowTexts::DiscShare.arg(percentOf(total, SingleLayerBytes), percentOf(total, DualLayerBytes));
    }
    setAdvice(m_size, WindowTexts::SizeDescription, capacity);
    QPalette palette; // empty: the label follows its parent again
    if (total > SingleLayerBytes)
        palette.setColor(QPalette::WindowText, MarkColor);
    m_size->setPalette(palette);
}

void Form1::applyFormatJudgement()
{
    const CreateState state = judgeDvdFormat(*m_table);
    setCreateEnabled(state.createEnabled);
    setStatusText(state.statusText);
}

void Form1::SyncSelection()
{
    if (m_editing)
        return;
    m_editing = true;
    const int row = selectedRow(m_lists[TrackTable::Name]);
    for (QListView* list : m_lists)
        selectRow(list, row);
    m_editing = false;
}

void Form1::SyncScroll(int topRow)
{
    for (QListView* list : m_lists) {
        if (list != m_lists[TrackTable::Name])
            setTopRow(list, topRow);
    }
}

void Form1::elapsedFollowsList1()
{
    QListView* list1 = m_lists[TrackTable::Name];
    QListView* elapsed = m_lists[TrackTable::Elapsed];
    selectRow(elapsed, selectedRow(list1));
    setTopRow(elapsed, topRow(list1));
}

void Form1::DeleteRow()
{
    const int row = selectedRow(m_lists[TrackTable::Name]);
    if (row < 0)
        return;
    m_editing = true;
    // A view whose selected row goes away would select a neighbour; like every column that showed
    // the deleted row, it is left without a selection instead.
    QList<QListView*> selectingDeleted;
    for (QListView* list : m_lists) {
        if (selectedRow(list) == row)
            selectingDeleted.append(list);
    }
    m_table->removeTrack(row);
    for (QListView* list : selectingDeleted)
        selectRow(list, -1);
    m_table->CalcTotals();
    elapsedFollowsList1();
    m_editing = false;
    applyFormatJudgement();
}

void Form1::MoveRowUp()
{
    const int row = selectedRow(m_lists[TrackTable::Name]);
    if (row > 0)
        moveRow(row, row - 1);
    else
        moveRow(-1, -1);
}

void Form1::MoveRowDown()
{
    const int row = selectedRow(m_lists[TrackTable::Name]);
    if (row != -1 && row < m_table->rowCount() - 1)
        moveRow(row, row + 1);
    else
        moveRow(-1, -1);
}

// Swaps rows from and to (neighbours) and selects the moved row in every column; with from = -1
// nothing moves. Either way the start times are rebuilt. The format check is not run: it does not
// depend on the order, and a written project must not be offered again by a mere reordering.
void Form1::moveRow(int from, int to)
{
    m_editing = true;
    if (from >= 0) {
        m_table->swapWithNext(qMin(from, to));
        for (int column = 0; column < TrackTable::ColumnCount; ++column) {
            if (column != TrackTable::Elapsed)
                selectRow(m_lists[column], to);
        }
    }
    m_table->CalcTotals();
    elapsedFollowsList1();
    m_editing = false;
}

void Form1::CreateProject()
{
    const CreateOutcome outcome = ::CreateProject(*m_table, m_programDir, m_check1->isChecked());
    switch (outcome.result) {
    case CreateOutcome::Result::NothingToDo:
        break;
    case CreateOutcome::Result::Refused:
    case CreateOutcome::Result::Failed:
        setStatusText(outcome.statusText);
        break;
    case CreateOutcome::Result::Written:
        setCreateEnabled(false);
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

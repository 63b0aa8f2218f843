#include "menulayout.h"

#include "disctools.h"

#include <QStringList>

namespace {

// Lines from one row to the next: 19-pixel glyphs, which keep dense kanji apart on a 480-line picture.
constexpr int RowPitch = 28;
// The space between the last row and the navigation row.
constexpr int NavigationGap = 8;
// Of what the rows leave of the safe area, the share above them for the header.
constexpr int HeaderPercent = 55;
// A button's number goes to a register times this: the highlight register holds it in its upper bits.
constexpr int ButtonUnit = 1024;

int even(int value)
{
    return value & ~1;
}

QString button(int number)
{
    return QStringLiteral("b%1").arg(number);
}

QString workName(const char* pattern, int page)
{
    return QString::fromLatin1(pattern).arg(page + 1);
}

// Where each kind of button of a page leads: its command for the authoring program.
QString buttonCommand(const MenuLayout& layout, int page, int number)
{
    const MenuPage& shown = layout.pages.at(page);
    const MenuButton& pressed = shown.buttons.at(number - 1);
    // Each button first says where the listener comes back to: this page and this button.
    const QString remember = QStringLiteral("g1 = %1; g2 = %2; ");
    switch (pressed.kind) {
    case MenuButton::Kind::Track:
        return remember.arg(page + 1).arg(number * ButtonUnit) +
               QStringLiteral("jump title 1 chapter %1;").arg(pressed.track + 1);
    case MenuButton::Kind::PlayAll:
        return remember.arg(page + 1).arg(number * ButtonUnit) + QStringLiteral("jump title 1 chapter 1;");
    case MenuButton::Kind::Next: {
        // The next page comes up on its own "previous" button, so a second press goes back.
        const int target = page + 1;
        return remember.arg(target + 1).arg(layout.pages.at(target).buttonOf(MenuButton::Kind::Previous) * ButtonUnit) +
               QStringLiteral("jump menu %1;").arg(target + 1);
    }
    case MenuButton::Kind::Previous: {
        const int target = page - 1;
        return remember.arg(target + 1).arg(layout.pages.at(target).buttonOf(MenuButton::Kind::Next) * ButtonUnit) +
               QStringLiteral("jump menu %1;").arg(target + 1);
    }
    }
    return {};
}

} // namespace

int MenuPage::buttonOf(MenuButton::Kind kind) const
{
    for (qsizetype k = 0; k < buttons.size(); ++k) {
        if (buttons.at(k).kind == kind)
            return int(k + 1);
    }
    return 0;
}

qint64 menuSilenceFrames(qint32 rate)
{
    // Whole frames at every LPCM rate (48 and 96 kHz).
    return qint64(rate) * MenuFacts::SilenceMs / 1000;
}

qint64 estimatedMenuBytes(int tracks, VideoSystem system, const DiscFormat& format)
{
    // A page with the silence of 16-bit 48 kHz stereo (measured 173 KB); a format of more bytes a second
    // adds its silence's bytes beyond that, in packs that carry a little less than 2,000 bytes of LPCM.
    constexpr qint64 PageBytes = 300000;
    constexpr qint64 FilesBytes = 64000;
    constexpr qint64 LpcmPerPack = 2000;
    const qint64 cdSilence = menuSilenceFrames(48000) * 4;
    const qint64 more = std::max<qint64>(0, menuSilenceFrames(format.rate) * format.frameBytes() - cdSilence);
    const qint64 morePacks = (more + LpcmPerPack - 1) / LpcmPerPack;
    const int rows = menuRowsPerPage(system);
    const qint64 pages = std::max(1, (tracks + rows - 1) / rows);
    return (pages + 1) * (PageBytes + morePacks * DvdDisc::SectorBytes) + FilesBytes;
}

int menuRowsPerPage(VideoSystem system)
{
    return system == VideoSystem::Ntsc ? MenuFacts::NtscRows : MenuFacts::PalRows;
}

MenuLayout menuLayout(int tracks, VideoSystem system)
{
    const VideoFacts video = videoFacts(system);
    MenuLayout layout;
    layout.system = system;
    layout.rowsPerPage = menuRowsPerPage(system);

    MenuGeometry& g = layout.geometry;
    g.picture = QRect(0, 0, video.squareWidth, video.height);
    g.safe = g.picture.adjusted(video.squareWidth / 10, video.height / 10, -video.squareWidth / 10, -video.height / 10);
    g.pitch = RowPitch;
    const int spare = g.safe.height() - layout.rowsPerPage * g.pitch - NavigationGap - g.pitch;
    g.listTop = even(g.safe.top() + spare * HeaderPercent / 100);
    g.header = QRect(g.safe.left(), g.safe.top(), g.safe.width(), g.listTop - g.safe.top());
    g.navigation =
        QRect(g.safe.left(), g.listTop + layout.rowsPerPage * g.pitch + NavigationGap, g.safe.width(), g.pitch);

    const int pageCount = std::max(1, (tracks + layout.rowsPerPage - 1) / layout.rowsPerPage);
    for (int p = 0; p < pageCount; ++p) {
        MenuPage page;
        page.firstTrack = p * layout.rowsPerPage;
        page.trackCount = std::max(0, std::min(layout.rowsPerPage, tracks - page.firstTrack));
        for (int r = 0; r < page.trackCount; ++r) {
            MenuButton row;
            row.track = page.firstTrack + r;
            row.square = QRect(g.safe.left(), g.listTop + r * g.pitch, g.safe.width(), g.pitch);
            page.buttons.append(row);
        }
        // The navigation row in thirds: previous on the left, play all in the middle, next on the right.
        const int third = g.navigation.width() / 3;
        const struct
        {
            MenuButton::Kind kind;
            bool present;
            int slot;
        } navigation[] = {{MenuButton::Kind::Previous, p > 0, 0},
                          {MenuButton::Kind::PlayAll, true, 1},
                          {MenuButton::Kind::Next, p + 1 < pageCount, 2}};
        QList<int> navButtons;
        for (const auto& item : navigation) {
            if (!item.present)
                continue;
            MenuButton nav;
            nav.kind = item.kind;
            nav.square = QRect(g.navigation.left() + item.slot * third, g.navigation.top(), third, g.pitch);
            page.buttons.append(nav);
            navButtons.append(int(page.buttons.size()));
        }
        const int rows = page.trackCount;
        const int all = page.buttonOf(MenuButton::Kind::PlayAll);
        const int previous = page.buttonOf(MenuButton::Kind::Previous);
        const int next = page.buttonOf(MenuButton::Kind::Next);
        for (int r = 1; r <= rows; ++r) {
            MenuButton& row = page.buttons[r - 1];
            // Past the first or last row the arrows reach "play all"; sideways they turn the page.
            row.up = r > 1 ? r - 1 : all;
            row.down = r < rows ? r + 1 : all;
            row.left = previous ? previous : r;
            row.right = next ? next : r;
        }
        for (qsizetype k = 0; k < navButtons.size(); ++k) {
            MenuButton& nav = page.buttons[navButtons.at(k) - 1];
            const qsizetype n = navButtons.size();
            nav.left = navButtons.at((k + n - 1) % n);
            nav.right = navButtons.at((k + 1) % n);
            nav.up = rows > 0 ? rows : navButtons.at(k);
            nav.down = rows > 0 ? 1 : navButtons.at(k);
        }
        layout.pages.append(page);
    }
    return layout;
}

QRect dvdRect(const QRect& square, VideoSystem system)
{
    const int width = videoFacts(system).squareWidth;
    const int left = square.left() * DvdDisc::PictureWidth / width;
    const int right = (square.left() + square.width()) * DvdDisc::PictureWidth / width - 1;
    const int top = even(square.top());
    // The last line pair of the rectangle stays free, so rows touching each other never share a line.
    const int bottom = even(square.top() + square.height()) - 2;
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

QString menuPicture(int page)
{
    return workName("menu%1.png", page);
}

QString menuHighlight(int page)
{
    return workName("menu%1_hl.png", page);
}

QString menuSelect(int page)
{
    return workName("menu%1_sel.png", page);
}

QString menuStream(int page)
{
    return workName("menu%1.mpg", page);
}

QString menuButtons(int page)
{
    return workName("menu%1.xml", page);
}

QString menuWithButtons(int page)
{
    return workName("menu%1_sp.mpg", page);
}

QByteArray spumuxXml(const MenuLayout& layout, int page)
{
    QString xml = QStringLiteral("<subpictures>\n  <stream>\n"
                                 "    <spu start=\"00:00:00.00\" force=\"yes\" highlight=\"%1\" select=\"%2\">\n")
                      .arg(menuHighlight(page), menuSelect(page));
    const MenuPage& shown = layout.pages.at(page);
    for (qsizetype k = 0; k < shown.buttons.size(); ++k) {
        const MenuButton& b = shown.buttons.at(k);
        const QRect r = dvdRect(b.square, layout.system);
        xml += QStringLiteral("      <button name=\"%1\" x0=\"%2\" y0=\"%3\" x1=\"%4\" y1=\"%5\" up=\"%6\" down=\"%7\" "
                              "left=\"%8\" right=\"%9\"/>\n")
                   .arg(button(int(k + 1)))
                   .arg(r.left())
                   .arg(r.top())
                   .arg(r.right())
                   .arg(r.bottom())
                   .arg(button(b.up), button(b.down), button(b.left), button(b.right));
    }
    xml += QStringLiteral("    </spu>\n  </stream>\n</subpictures>\n");
    return xml.toUtf8();
}

QByteArray menuAuthorXml(const DiscPlan& plan, const MenuLayout& layout, MenuStart start, const QString& vob)
{
    const QString format = QLatin1StringView(videoFacts(plan.system).name);
    const QString video = QStringLiteral("<video format=\"%1\" aspect=\"4:3\"/>").arg(format);
    // g1 is the page to come back to, g2 the button to highlight there (times 1024); both start empty.
    const QString firstPlay = start == MenuStart::Menu ? QStringLiteral("g1 = 1; g2 = 0; jump titleset 1 menu;")
                                                       : QStringLiteral("g1 = 1; g2 = 0; jump title 1;");
    QString xml =
        QStringLiteral("<dvdauthor>\n  <vmgm>\n    <fpc>%1</fpc>\n    <menus>\n      %2\n").arg(firstPlay, video);
    // The title key's menu needs a cell of its own: without one its video attributes are left invalid.
    xml += QStringLiteral("      <pgc entry=\"title\">\n        <pre>jump titleset 1 menu;</pre>\n"
                          "        <vob file=\"%1\"/>\n      </pgc>\n    </menus>\n  </vmgm>\n")
               .arg(menuStream(0));
    xml += QStringLiteral("  <titleset>\n    <menus>\n      %1\n").arg(video);
    // The highlight set on a page stays when the next comes up, so every page sets its own on entry.
    const QString restore = QStringLiteral("if (g2 gt 0) button = g2; else button = %1; g2 = 0;").arg(ButtonUnit);
    for (qsizetype p = 0; p < layout.pages.size(); ++p) {
        QString pre;
        if (p == 0) {
            // Every way into the menu arrives at the first page; it passes the listener on to theirs.
            for (qsizetype q = 1; q < layout.pages.size(); ++q)
                pre += QStringLiteral("if (g1 eq %1) jump menu %1; ").arg(q + 1);
        }
        pre += restore;
        xml += QStringLiteral("      <pgc%1>\n        <pre>%2</pre>\n        <vob file=\"%3\" pause=\"inf\"/>\n")
                   .arg(p == 0 ? QStringLiteral(" entry=\"root\"") : QString(), pre, menuWithButtons(int(p)));
        for (qsizetype b = 0; b < layout.pages.at(p).buttons.size(); ++b) {
            xml += QStringLiteral("        <button name=\"%1\">%2</button>\n")
                       .arg(button(int(b + 1)), buttonCommand(layout, int(p), int(b + 1)));
        }
        xml += QStringLiteral("      </pgc>\n");
    }
    xml += QStringLiteral("    </menus>\n    <titles>\n      %1\n      <pgc>\n"
                          "        <vob file=\"%2\" chapters=\"%3\"/>\n        <post>call menu;</post>\n"
                          "      </pgc>\n    </titles>\n  </titleset>\n</dvdauthor>\n")
               .arg(QStringLiteral("<video format=\"%1\" aspect=\"4:3\" resolution=\"%2\"/>")
                        .arg(format, pictureResolution(plan)),
                    vob.toHtmlEscaped(), chapterTimes(plan));
    return xml.toUtf8();
}

#include "menuverify.h"

#include "discreader.h"
#include "texts.h"

#include <QDir>
#include <QFile>

namespace {

// A menu's entry ids: the video manager's title menu and the title set's root menu.
constexpr int TitleMenuEntry = 0x82;
constexpr int RootMenuEntry = 0x83;
// The IFO files are small; anything larger is not one the authoring program wrote.
constexpr qint64 IfoBytesMax = 16 << 20;

// The file is named as the disc has it: the work folder it lies in is hidden and no concern of the user's.
QByteArray readIfo(const QDir& videoTs, const QString& name, QString* problem)
{
    QFile file(videoTs.filePath(name));
    if (!file.open(QIODevice::ReadOnly)) {
        *problem = DiscTexts::FileUnreadable.arg(name, file.errorString());
        return {};
    }
    if (file.size() > IfoBytesMax) {
        *problem = DiscTexts::FileUnreadable.arg(name, QStringLiteral(u"larger than an IFO file"));
        return {};
    }
    return file.readAll();
}

bool anyJump(const QList<QByteArray>& commands, CommandJump::Kind kind, int title, int chapter = -1)
{
    for (const QByteArray& command : commands) {
        const CommandJump jump = commandJump(command);
        if (jump.kind == kind && jump.title == title && (chapter < 0 || jump.chapter == chapter))
            return true;
    }
    return false;
}

} // namespace

QString verifyMenus(const MenuLayout& layout, MenuStart start, const QString& videoTs)
{
    const QDir dir(videoTs);
    QString problem;
    const MenuSummary manager = readMenus(readIfo(dir, QStringLiteral("VIDEO_TS.IFO"), &problem));
    if (!problem.isEmpty())
        return problem;
    if (!manager.error.isEmpty())
        return DiscTexts::MenuMismatch.arg(manager.error);
    // First play: the root menu of title set 1, or title 1 at once.
    const bool firstPlayRight =
        manager.firstPlay && (start == MenuStart::Menu ? anyJump(manager.firstPlay->pre, CommandJump::Kind::Menu, 1, 3)
                                                       : anyJump(manager.firstPlay->pre, CommandJump::Kind::Title, 1));
    if (!firstPlayRight)
        return DiscTexts::MenuMismatch.arg(DiscTexts::MenuFirstPlay);
    // The title key's menu has a cell of its own and forwards to the root menu.
    const bool titleMenu = std::any_of(manager.pgcs.cbegin(), manager.pgcs.cend(), [](const MenuPgc& pgc) {
        return pgc.entry == TitleMenuEntry && pgc.cells > 0 && anyJump(pgc.pre, CommandJump::Kind::Menu, 1, 3);
    });
    if (!titleMenu)
        return DiscTexts::MenuMismatch.arg(DiscTexts::MenuTitleKey);

    const MenuSummary titleSet = readMenus(readIfo(dir, QStringLiteral("VTS_01_0.IFO"), &problem));
    if (!problem.isEmpty())
        return problem;
    if (!titleSet.error.isEmpty())
        return DiscTexts::MenuMismatch.arg(titleSet.error);
    // The pages are the chains with a cell; the authoring program adds one without, which the title's
    // "call menu" enters and which forwards to the root.
    QList<MenuPgc> pages;
    for (const MenuPgc& pgc : titleSet.pgcs) {
        if (pgc.cells > 0)
            pages.append(pgc);
    }
    if (pages.size() != layout.pages.size() || pages.constFirst().entry != RootMenuEntry)
        return DiscTexts::MenuMismatch.arg(DiscTexts::MenuPageCount);
    for (qsizetype p = 0; p < layout.pages.size(); ++p) {
        const MenuPage& page = layout.pages.at(p);
        const MenuPgc& pgc = pages.at(p);
        const QList<CommandJump> jumps = buttonJumps(pgc);
        if (pgc.cells < 1 || jumps.size() != page.buttons.size())
            return DiscTexts::MenuMismatch.arg(DiscTexts::MenuButtons.arg(p + 1));
        for (qsizetype b = 0; b < page.buttons.size(); ++b) {
            const MenuButton& button = page.buttons.at(b);
            const CommandJump& jump = jumps.at(b);
            const bool plays = button.kind == MenuButton::Kind::Track || button.kind == MenuButton::Kind::PlayAll;
            const int chapter = button.kind == MenuButton::Kind::Track ? button.track + 1 : 1;
            // The page buttons lead to the chain of the page before or after.
            const int target = int(p) + 1 + (button.kind == MenuButton::Kind::Next ? 1 : -1);
            const bool right =
                plays ? jump.kind == CommandJump::Kind::Chapter && jump.title == 1 && jump.chapter == chapter
                      : jump.kind == CommandJump::Kind::Chain && jump.title == target;
            if (!right)
                return DiscTexts::MenuMismatch.arg(DiscTexts::MenuButton.arg(p + 1).arg(b + 1));
        }
    }
    return {};
}

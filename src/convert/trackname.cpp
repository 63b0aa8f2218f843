// File names from titles: replacing what a file name cannot hold and cutting to the byte limit.
#include "trackname.h"

#include "intake/onelinetext.h"

#include <QRegularExpression>
#include <QTextBoundaryFinder>

#include <string_view>

using namespace Qt::StringLiterals;

namespace {

// Characters no file name may hold on Linux or Windows, and their full-width forms.
constexpr std::u16string_view Forbidden = u"/\\<>:\"|?*";
constexpr std::u16string_view FullWidth = u"／＼＜＞：＂｜？＊";
static_assert(Forbidden.size() == FullWidth.size());

bool isTrimmed(QChar c)
{
    return c == u' ' || c == u'.';
}

QString trimBlanksAndDots(const QString& text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isTrimmed(text.at(begin)))
        ++begin;
    while (end > begin && isTrimmed(text.at(end - 1)))
        --end;
    return text.mid(begin, end - begin);
}

// The longest start of text that fits in maxBytes of UTF-8, cut between grapheme clusters so a
// base letter never loses its accent and a surrogate pair is never split.
QString cutToBytes(const QString& text, qsizetype maxBytes)
{
    if (text.toUtf8().size() <= maxBytes)
        return text;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype fits = 0;
    qsizetype bytes = 0;
    qsizetype from = 0;
    for (qsizetype to = finder.toNextBoundary(); to > 0; to = finder.toNextBoundary()) {
        bytes += QStringView(text).sliced(from, to - from).toUtf8().size();
        if (bytes > maxBytes)
            break;
        fits = to;
        from = to;
    }
    return text.left(fits);
}

bool isReservedOnWindows(const QString& name)
{
    static const QRegularExpression reserved(u"^(CON|PRN|AUX|NUL|COM[1-9]|LPT[1-9])(\\..*)?$"_s,
                                             QRegularExpression::CaseInsensitiveOption);
    return reserved.match(name).hasMatch();
}

} // namespace

QString trackNumberText(int track)
{
    return u"%1"_s.arg(track, 2, 10, QLatin1Char('0'));
}

QString safeFileName(const QString& text, qsizetype maxBytes)
{
    QString name = oneLineText(text);
    for (QChar& c : name) {
        const std::size_t forbidden = Forbidden.find(c.unicode());
        if (forbidden != std::u16string_view::npos)
            c = QChar(FullWidth[forbidden]);
    }
    name = trimBlanksAndDots(name);
    if (isReservedOnWindows(name)) {
        const qsizetype dot = name.indexOf(u'.');
        name.insert(dot < 0 ? name.size() : dot, u'_');
    }
    // Cutting may leave a blank or a dot at the end again.
    return trimBlanksAndDots(cutToBytes(name, maxBytes));
}

QString trackBaseName(int track, const QString& title, const QString& fallback)
{
    const QString prefix = track > 0 ? trackNumberText(track) + u' ' : QString();
    const QString name = safeFileName(title, MaxBaseNameBytes - prefix.toUtf8().size());
    return name.isEmpty() ? fallback : prefix + name;
}

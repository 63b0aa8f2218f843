// Decoding outside text: a strict UTF-8 check, then Shift_JIS through Qt's ICU converters.
#include "textdecoding.h"

#include <QStringDecoder>

namespace {

// Stateless: a multi-byte sequence cut off at the end counts as an error instead of waiting for more.
std::optional<QString> decodeStrictly(QStringDecoder decoder, QByteArrayView bytes)
{
    if (!decoder.isValid())
        return std::nullopt;
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

} // namespace

std::optional<QString> decodeUtf8OrShiftJis(const QByteArray& bytes)
{
    if (bytes.contains('\0'))
        return std::nullopt;
    QByteArrayView view(bytes);
    const QByteArrayView bom("\xEF\xBB\xBF");
    if (view.startsWith(bom))
        return decodeStrictly(QStringDecoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless),
                              view.sliced(bom.size()));
    if (auto text = decodeStrictly(QStringDecoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless), view))
        return text;
    // ICU's "Shift_JIS" is the Windows code page 932 table; Qt's own converters know no Japanese.
    return decodeStrictly(QStringDecoder("Shift_JIS", QStringConverter::Flag::Stateless), view);
}

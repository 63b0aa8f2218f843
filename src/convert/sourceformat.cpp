// The dialog's text for a source's format.
#include "sourceformat.h"

#include "convert/texts.h"
#include "intake/numbertexts.h"

namespace {

// 44100 -> "44.1", 48000 -> "48", 22050 -> "22.05": exact, since a rate is an integer of Hz.
QString kiloHertzText(qint32 rate)
{
    // Integer division gives the whole kilohertz and the helper adds the rest: 22050 becomes "22",
    // then ".05".
    return QString::number(rate / 1000) + thousandthsFraction(rate);
}

} // namespace

QString formatText(const SourceFormat& format)
{
    // Each arg() fills the lowest-numbered marker left, so the calls must keep the order bits,
    // rate, channels.
    QString text = ConvertTexts::FormatFound.arg(format.bits).arg(kiloHertzText(format.rate)).arg(format.channels);
    if (format.isFloat)
        text += ConvertTexts::FloatMark;
    // Plain WAV gets no mark. A float file's mark already stands in the text, so a container mark
    // follows it.
    switch (format.container) {
    case SourceFormat::Container::Wav:
        break;
    case SourceFormat::Container::WavExtensible:
        text += ConvertTexts::ExtensibleMark;
        break;
    case SourceFormat::Container::Flac:
        text += ConvertTexts::FlacMark;
        break;
    case SourceFormat::Container::Aiff:
        text += ConvertTexts::AiffMark;
        break;
    case SourceFormat::Container::W64:
        text += ConvertTexts::W64Mark;
        break;
    case SourceFormat::Container::Other:
        text += ConvertTexts::OtherMark;
        break;
    }
    return text;
}

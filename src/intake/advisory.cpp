// Advisory checks on an accepted track's header: what the track will be on the disc and what in its
// header looks wrong. They never accept or reject a file; the window shows them beside the row.
#include "advisory.h"

#include "numbertexts.h"
#include "texts.h"

namespace {

struct DvdLpcmFormat
{
    int bits;
    qint32 rate;
    int maxChannels;
};

// The three LPCM forms the format check accepts, with the channels each carries.
constexpr DvdLpcmFormat DvdLpcmFormats[] = {{16, 48000, 8}, {24, 48000, 5}, {24, 96000, 2}};

const DvdLpcmFormat* dvdFormatOf(const WavHeader& header)
{
    for (const DvdLpcmFormat& format : DvdLpcmFormats) {
        if (header.bitsPerSample == format.bits && header.sampleRate == format.rate)
            return &format;
    }
    return nullptr;
}

// Digits in groups of three, whatever the locale: the texts beside them are fixed too.
QString grouped(qint64 value)
{
    const QString digits = groupedDigits(QString::number(value < 0 ? -value : value));
    return value < 0 ? QLatin1Char('-') + digits : digits;
}

// Bits per second as kbps with the thousandths only where they are not zero ("1,411.2").
QString kbpsText(qint64 bitRate)
{
    const qint64 magnitude = bitRate < 0 ? -bitRate : bitRate;
    QString text = grouped(magnitude / 1000);
    if (const qint64 rest = magnitude % 1000; rest != 0) {
        QString fraction = QString::number(rest).rightJustified(3, QLatin1Char('0'));
        while (fraction.endsWith(QLatin1Char('0')))
            fraction.chop(1);
        text += QLatin1Char('.') + fraction;
    }
    return bitRate < 0 ? QLatin1Char('-') + text : text;
}

qint64 frameRate(const WavHeader& header)
{
    return qint64(header.sampleRate) * header.blockAlign;
}

qint64 dataEnd(const WavHeader& header)
{
    return header.dataOffset + header.dataSize;
}

bool channelsOutsideDvd(const WavHeader& header)
{
    const DvdLpcmFormat* format = dvdFormatOf(header);
    return format && header.channels > format->maxChannels;
}

} // namespace

qint64 lpcmBitRate(const WavHeader& header)
{
    return qint64(header.sampleRate) * header.bitsPerSample * header.channels;
}

HeaderFlags checkHeader(const WavHeader& header)
{
    HeaderFlags flags;
    if (header.avgBytesPerSecond != frameRate(header))
        flags |= HeaderFlag::AverageBytes;
    if (header.blockAlign == 0 || header.dataSize % header.blockAlign != 0)
        flags |= HeaderFlag::PartialFrame;
    if (dataEnd(header) > header.fileSize)
        flags |= HeaderFlag::DataPastEnd;
    if (header.dataSize == 0 && header.fileSize > header.dataOffset)
        flags |= HeaderFlag::EmptyData;
    if (header.channels == 0 || channelsOutsideDvd(header) || lpcmBitRate(header) > DvdLpcmMaxBitRate)
        flags |= HeaderFlag::OutsideDvdLpcm;
    return flags;
}

QString channelSummary(const WavHeader& header)
{
    return IntakeTexts::ChannelSummary.arg(header.channels).arg(kbpsText(lpcmBitRate(header)));
}

QStringList headerNotes(const WavHeader& header)
{
    const HeaderFlags flags = checkHeader(header);
    QStringList notes;
    if (flags & HeaderFlag::AverageBytes) {
        notes.append(IntakeTexts::AverageBytesNote.arg(grouped(header.avgBytesPerSecond), grouped(header.sampleRate),
                                                       grouped(header.blockAlign), grouped(frameRate(header))));
    }
    if (flags & HeaderFlag::PartialFrame) {
        notes.append(header.blockAlign == 0
                         ? IntakeTexts::ZeroBlockAlignNote
                         : IntakeTexts::PartialFrameNote.arg(grouped(header.dataSize), grouped(header.blockAlign)));
    }
    if (flags & HeaderFlag::DataPastEnd)
        notes.append(
            IntakeTexts::DataPastEndNote.arg(grouped(header.dataSize), grouped(dataEnd(header) - header.fileSize)));
    if (flags & HeaderFlag::EmptyData)
        notes.append(IntakeTexts::EmptyDataNote.arg(grouped(header.fileSize - header.dataOffset)));
    if (flags & HeaderFlag::OutsideDvdLpcm) {
        if (header.channels == 0)
            notes.append(IntakeTexts::ZeroChannelsNote);
        if (const DvdLpcmFormat* format = dvdFormatOf(header); format && header.channels > format->maxChannels) {
            notes.append(IntakeTexts::DvdChannelsNote.arg(format->bits)
                             .arg(format->rate)
                             .arg(format->maxChannels)
                             .arg(header.channels));
        }
        if (lpcmBitRate(header) > DvdLpcmMaxBitRate)
            notes.append(IntakeTexts::DvdBitRateNote.arg(kbpsText(lpcmBitRate(header))));
    }
    return notes;
}

QString headerAdvice(const WavHeader& header)
{
    QStringList lines{channelSummary(header)};
    lines += headerNotes(header);
    return lines.join(QLatin1Char('\n'));
}

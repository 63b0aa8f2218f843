/*
 * Weighs a track's header fields against each other and against the DVD-Video limits, and words
 * the result. checkHeader reduces a header to flags, headerNotes turns those flags into sentences,
 * and headerAdvice puts the channel summary on top of them. totalsAdvice stands apart: it works
 * from the track count and the size text alone. Nothing is kept between calls, so each result
 * depends only on the arguments.
 */
#include "advisory.h"

#include "intake/texts.h"
#include "numbertexts.h"

namespace {

// Bits and rate must both match. The pointer leads into the constant table, so it stays valid; 16
// bits at 44100 Hz matches no entry and gives null, which callers must test before use.
const DvdDisc::LpcmFormat* dvdFormatOf(const WavHeader& header)
{
    for (const DvdDisc::LpcmFormat& format : DvdDisc::LpcmFormats) {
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
    // The sign is set aside first because division would lose it for small values: -500 / 1000 is
    // 0. For 1411200 the whole part is "1,411" and the fraction ".2".
    const qint64 magnitude = bitRate < 0 ? -bitRate : bitRate;
    const QString text = grouped(magnitude / 1000) + thousandthsFraction(magnitude);
    return bitRate < 0 ? QLatin1Char('-') + text : text;
}

qint64 frameRate(const WavHeader& header)
{
    // Widening the rate first makes the whole product 64-bit.
    return qint64(header.sampleRate) * header.blockAlign;
}

qint64 dataEnd(const WavHeader& header)
{
    return header.dataOffset + header.dataSize;
}

bool channelsOutsideDvd(const WavHeader& header)
{
    const DvdDisc::LpcmFormat* format = dvdFormatOf(header);
    // Without a matching form there is no channel limit to compare with, so the answer is false
    // and only the bit rate can still raise the flag.
    return format && header.channels > format->maxChannels;
}

QString percentOf(qint64 part, qint64 whole)
{
    // Fixed form, whatever the locale, like every number the window shows.
    return QString::number(100.0 * double(part) / double(whole), 'f', 1);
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
    // The zero test has to come first: it keeps the remainder from dividing by zero.
    if (header.blockAlign == 0 || header.dataSize % header.blockAlign != 0)
        flags |= HeaderFlag::PartialFrame;
    if (dataEnd(header) > header.fileSize)
        flags |= HeaderFlag::DataPastEnd;
    // This cannot be raised together with DataPastEnd: with a size of 0 the data ends at its own
    // offset, which here lies before the end of the file.
    if (header.dataSize == 0 && header.fileSize > header.dataOffset)
        flags |= HeaderFlag::EmptyData;
    // A rate equal to the limit passes: 8 channels of 16 bits at 48000 Hz make exactly 6,144,000.
    if (header.channels == 0 || channelsOutsideDvd(header) || lpcmBitRate(header) > DvdDisc::LpcmMaxBitRate)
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
        // A block alignment of 0 raises the same flag but gets its own sentence, as there is no
        // frame size to quote.
        notes.append(header.blockAlign == 0
                         ? IntakeTexts::ZeroBlockAlignNote
                         : IntakeTexts::PartialFrameNote.arg(grouped(header.dataSize), grouped(header.blockAlign)));
    }
    if (flags & HeaderFlag::DataPastEnd)
        notes.append(
            IntakeTexts::DataPastEndNote.arg(grouped(header.dataSize), grouped(dataEnd(header) - header.fileSize)));
    if (flags & HeaderFlag::EmptyData)
        notes.append(IntakeTexts::EmptyDataNote.arg(grouped(header.fileSize - header.dataOffset)));
    // This one flag can add two sentences: 6 channels of 24 bits at 48000 Hz exceed both the 5
    // channels of that form and, at 6,912 kbps, the bit rate. Zero channels add only their own,
    // since their bit rate is 0.
    if (flags & HeaderFlag::OutsideDvdLpcm) {
        if (header.channels == 0)
            notes.append(IntakeTexts::ZeroChannelsNote);
        if (const DvdDisc::LpcmFormat* format = dvdFormatOf(header); format && header.channels > format->maxChannels) {
            notes.append(IntakeTexts::DvdChannelsNote.arg(format->bits)
                             .arg(format->rate)
                             .arg(format->maxChannels)
                             .arg(header.channels));
        }
        if (lpcmBitRate(header) > DvdDisc::LpcmMaxBitRate)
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

bool isExtensibleRefusal(const WavReport& report, const WavHeader& header)
{
    // The status-text report is the not-PCM one; the tag says which form was refused.
    return report.kind == WavReport::Kind::StatusText && header.formatTag == DvdDisc::ExtensibleFormatTag;
}

TotalsAdvice totalsAdvice(int trackCount, const QString& sizeText)
{
    TotalsAdvice advice;
    if (trackCount > DvdDisc::CommonChapterLimit)
        advice.count = IntakeTexts::ManyChapters;

    bool isNumber = false;
    // The commas go because toLongLong does not accept them here. An empty or unreadable text
    // leaves total at 0, so no size text is made and overSingleLayer below stays false.
    const qint64 total = QString(sizeText).remove(u',').toLongLong(&isNumber);
    if (isNumber && total > 0) {
        // The texts add up in order, with the shares last: 5,000,000,000 bytes give the
        // single-layer text, then 106.4 and 58.5 percent. A total over the dual-layer capacity
        // gets both warnings.
        if (total > DvdDisc::SingleLayerBytes)
            advice.size += IntakeTexts::OverSingleLayer;
        if (total > DvdDisc::DualLayerBytes)
            advice.size += IntakeTexts::OverDualLayer;
        advice.size += IntakeTexts::DiscShare.arg(percentOf(total, DvdDisc::SingleLayerBytes),
                                                  percentOf(total, DvdDisc::DualLayerBytes));
    }
    advice.overSingleLayer = total > DvdDisc::SingleLayerBytes;
    return advice;
}

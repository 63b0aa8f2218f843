// Advisory checks on an accepted track's header: what the track will be on the disc and what in its
// header looks wrong. They never accept or reject a file; the window shows them beside the row.
#pragma once

#include "dvdvideo.h"
#include "wavinspection.h"

#include <QFlags>
#include <QString>
#include <QStringList>

enum class HeaderFlag : unsigned
{
    // The average bytes per second differ from rate x block alignment; the duration is computed
    // from the average, so the time shown is then off.
    AverageBytes = 0x1,
    // The "data" size is not a whole number of sample frames (or the block alignment is 0).
    PartialFrame = 0x2,
    // The "data" size runs past the end of the file: a truncated file or a streaming placeholder.
    DataPastEnd = 0x4,
    // The "data" size is 0 although audio follows it: a placeholder a streaming writer never filled.
    EmptyData = 0x8,
    // More channels or a higher bit rate than DVD-Video LPCM carries.
    OutsideDvdLpcm = 0x10,
};
Q_DECLARE_FLAGS(HeaderFlags, HeaderFlag)
Q_DECLARE_OPERATORS_FOR_FLAGS(HeaderFlags)

// rate x bits x channels in bits per second, in 64 bits so no header can overflow it.
qint64 lpcmBitRate(const WavHeader& header);

// Only arithmetic on the fields already read: cheap enough to run on every repaint.
HeaderFlags checkHeader(const WavHeader& header);

// "2ch / 1,536 kbps": the channels and the LPCM bit rate, shown for every track.
QString channelSummary(const WavHeader& header);

// One sentence per raised flag, in the order of HeaderFlag, with the header's own numbers.
QStringList headerNotes(const WavHeader& header);

// The summary followed by the notes, one to a line: the tool tip of a track's name.
QString headerAdvice(const WavHeader& header);

// True for the refusal of an extensible-format file: the not-PCM report on the extensible tag.
bool isExtensibleRefusal(const WavReport& report, const WavHeader& header);

// The advice on the totals above the table; empty texts where there is nothing to say.
struct TotalsAdvice
{
    QString count;                // more tracks than many players take as chapters
    QString size;                 // the share of each disc the total takes, and which it exceeds
    bool overSingleLayer = false; // the total does not fit a single-layer disc: the window marks it
    friend bool operator==(const TotalsAdvice&, const TotalsAdvice&) = default;
};
// sizeText is the size total as shown ("5,293,044", or empty); read back from it, the share always
// matches the total the user sees.
TotalsAdvice totalsAdvice(int trackCount, const QString& sizeText);

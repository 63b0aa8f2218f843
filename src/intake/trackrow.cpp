// Forms the texts of a new table row from one dropped path, refusing paths the project file cannot hold.
#include "trackrow.h"

#include "intake/texts.h"
#include "numbertexts.h"

#include <QDir>
#include <QStringEncoder>

#include <algorithm>

namespace {

// A control character would split or corrupt a line of the line-based project file.
bool hasControlCharacter(const QString& path)
{
    return std::any_of(path.cbegin(), path.cend(), [](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7F; });
}

// The project file is written in the system's 8-bit code page; a path that cannot be written there
// would name a file that does not exist.
bool fitsSystemCodePage(const QString& path)
{
    QStringEncoder encoder(QStringConverter::System);
    // Only the encoder's error state is wanted, but encode() is lazy: it encodes when its result is
    // turned into bytes, so the bytes are made and dropped.
    [[maybe_unused]] const QByteArray encoded = encoder.encode(path);
    return !encoder.hasError();
}

} // namespace

TrackIntake inspectTrack(const QString& path)
{
    TrackIntake intake;
    const QString name = GetFilename(path);
    if (hasControlCharacter(path) || !fitsSystemCodePage(path)) {
        intake.report = WavReport{WavReport::Kind::MessageBox, name + IntakeTexts::BadPathCharacters};
        return intake;
    }

    const WavInfo info = GetPlayTime(path);
    intake.header = info.header;
    intake.report = info.report;
    if (!info.duration)
        return intake;

    const SecondsValue& d = *info.duration;
    const SecondsValue seconds = Marume(d, 2, 9);
    // Every header's duration and its rounding are in range; should one ever not be, the file is
    // refused rather than listed with an empty seconds text that would shift every later start time.
    if (!d.isValid() || !seconds.isValid()) {
        intake.report = WavReport{WavReport::Kind::MessageBox, name + IntakeTexts::NoDuration};
        return intake;
    }
    TrackRow row;
    row.name = name;
    row.time = TimeText(trackTimeFields(d));
    row.seconds = decimalText(seconds);
    // The inspection asks the open file for its length once the walk is done, which is the length
    // the file system reports after the inspection.
    row.size = integerText(info.header.fileSize);
    row.bits = info.bits;
    row.rate = info.rate;
    row.fullpath = QDir::toNativeSeparators(path);
    intake.row = std::move(row);
    return intake;
}

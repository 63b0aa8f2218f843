// Tests of the advisory header checks: which header shapes raise which flags, and the texts shown.
#include "intake/advisory.h"

#include <QtTest>

#include <bit>

// Builds a consistent WavHeader in memory, changes a field or two of a copy, and compares the
// flags, notes and totals texts with literal expectations. Each _data function fills a Qt Test
// table, and the slot of the same name without _data runs once per row, fetching its columns by
// name. No WAV file is read, so a row depends on nothing but the numbers in it. The metatype
// declarations let WavHeader and HeaderFlags be stored in those tables and must stand before the
// code that uses them there.
Q_DECLARE_METATYPE(WavHeader)
Q_DECLARE_METATYPE(HeaderFlags)

using namespace Qt::StringLiterals;

namespace {

// A header as a careful writer leaves it: a 44-byte header and whole frames up to the end of the file.
WavHeader header(int bits, qint32 rate, quint16 channels, qint32 frames = 48000)
{
    WavHeader h;
    h.formatTag = 1;
    h.channels = channels;
    h.sampleRate = rate;
    h.bitsPerSample = qint16(bits);
    // The later fields build on this one, so it is set first: 2 channels × 16 bits / 8 gives 4
    // bytes a frame, 6 × 24 / 8 gives 18.
    h.blockAlign = quint16(channels * bits / 8);
    h.avgBytesPerSecond = rate * h.blockAlign;
    h.dataSize = frames * h.blockAlign;
    h.dataOffset = 44;
    // The data ends exactly at the end of the file (44 + 192,000 = 192,044 for 16/48 stereo), so
    // taking one byte off the file is enough to put the data past its end.
    h.fileSize = h.dataOffset + h.dataSize;
    return h;
}

// The header comes in by value, so the caller's base header stays intact for the next row. Nothing
// is recalculated after the change, which is what leaves the fields in disagreement.
template <typename Change>
WavHeader changed(WavHeader h, Change change)
{
    change(h);
    return h;
}

} // namespace

class TstAdvisory : public QObject
{
    Q_OBJECT

private slots:
    // Pins the default locale once, before the first test, so number texts do not vary with the
    // machine's regional settings.
    void initTestCase() { QLocale::setDefault(QLocale::c()); }

    void flags_data();
    void flags();
    void summary_data();
    void summary();
    void notesNameTheNumbers();
    void totals_data();
    void totals();
};

void TstAdvisory::flags_data()
{
    QTest::addColumn<WavHeader>("header");
    QTest::addColumn<HeaderFlags>("expected");

    using F = HeaderFlag;
    // The base of the changed rows: frame 4 bytes, 192,000 bytes a second, 192,000 bytes of data,
    // file 192,044 bytes.
    const WavHeader cd = header(16, 48000, 2);
    QTest::newRow("16/48 stereo as written -> none") << cd << HeaderFlags();
    QTest::newRow("a chunk after the data -> none")
        << changed(cd, [](WavHeader& h) { h.fileSize += 30; }) << HeaderFlags();
    // 176,400 is 44,100 × 4, while this header's rate and frame size give 48,000 × 4 = 192,000.
    QTest::newRow("average bytes of 44.1 kHz in a 48 kHz file -> average")
        << changed(cd, [](WavHeader& h) { h.avgBytesPerSecond = 176400; }) << HeaderFlags(F::AverageBytes);
    // 192,002 bytes leave 2 over after whole 4-byte frames. The file grows by the same 2 bytes, or
    // the past-end flag would be raised as well.
    QTest::newRow("data size half a frame over -> partial frame")
        << changed(cd, [](WavHeader& h) { h.dataSize += 2, h.fileSize += 2; }) << HeaderFlags(F::PartialFrame);
    // The expected byte rate becomes 48,000 × 0 = 0, unlike the stored 192,000, and no data can be
    // counted in frames of zero bytes, so both flags are due.
    QTest::newRow("block alignment 0 -> partial frame and average")
        << changed(cd, [](WavHeader& h) { h.blockAlign = 0; }) << (F::PartialFrame | F::AverageBytes);
    QTest::newRow("file one byte short of its data -> past end")
        << changed(cd, [](WavHeader& h) { h.fileSize -= 1; }) << HeaderFlags(F::DataPastEnd);
    // 2,147,483,647 leaves 3 bytes over after whole 4-byte frames and lies far beyond the
    // 192,044-byte file.
    QTest::newRow("streaming placeholder 0x7FFFFFFF -> past end and partial frame")
        << changed(cd, [](WavHeader& h) { h.dataSize = 0x7FFFFFFF; }) << (F::DataPastEnd | F::PartialFrame);
    // The file keeps its 192,044 bytes, so there is something behind the empty chunk. In the next
    // row the file ends at byte 44 and an empty chunk is simply true.
    QTest::newRow("data size 0 with audio after it -> empty data")
        << changed(cd, [](WavHeader& h) { h.dataSize = 0; }) << HeaderFlags(F::EmptyData);
    QTest::newRow("data size 0 at the end of the file -> none")
        << changed(cd, [](WavHeader& h) { h.dataSize = 0, h.fileSize = 44; }) << HeaderFlags();
    // 16 × 48,000 × 8 is 6,144,000 bits a second: the limit itself is still allowed.
    QTest::newRow("8ch 16/48, exactly 6,144 kbps -> none") << header(16, 48000, 8) << HeaderFlags();
    QTest::newRow("9ch 16/48 -> outside LPCM") << header(16, 48000, 9) << HeaderFlags(F::OutsideDvdLpcm);
    QTest::newRow("5ch 24/48 -> none") << header(24, 48000, 5) << HeaderFlags();
    QTest::newRow("6ch 24/48 -> outside LPCM") << header(24, 48000, 6) << HeaderFlags(F::OutsideDvdLpcm);
    QTest::newRow("2ch 24/96 -> none") << header(24, 96000, 2) << HeaderFlags();
    QTest::newRow("3ch 24/96 -> outside LPCM") << header(24, 96000, 3) << HeaderFlags(F::OutsideDvdLpcm);
    QTest::newRow("2ch 24/192, 9,216 kbps -> outside LPCM") << header(24, 192000, 2) << HeaderFlags(F::OutsideDvdLpcm);
    QTest::newRow("8ch 16/44.1, under 6,144 kbps -> none") << header(16, 44100, 8) << HeaderFlags();
    // The block alignment stays 4, so the average and the frame check still agree and the channel
    // count alone is at fault.
    QTest::newRow("0 channels -> outside LPCM")
        << changed(cd, [](WavHeader& h) { h.channels = 0; }) << HeaderFlags(F::OutsideDvdLpcm);
}

void TstAdvisory::flags()
{
    QFETCH(WavHeader, header);
    QFETCH(HeaderFlags, expected);

    QCOMPARE(checkHeader(header), expected);
    // Every flag explains itself, and a sound header carries no note at all.
    const QStringList notes = headerNotes(header);
    QCOMPARE(notes.isEmpty(), expected == HeaderFlags());
    // A lower bound, because one flag may need two notes: 6ch 24/48 sets just OutsideDvdLpcm but
    // breaks both the channel limit and the bit rate limit.
    QVERIFY(notes.size() >= std::popcount(unsigned(expected.toInt())));
    // The channel summary leads and the notes follow, one to a line. With no notes the advice is
    // the summary alone, without a trailing line break.
    QCOMPARE(headerAdvice(header), (QStringList{channelSummary(header)} + notes).join(u'\n'));
}

void TstAdvisory::summary_data()
{
    QTest::addColumn<WavHeader>("header");
    QTest::addColumn<QString>("expected");

    QTest::newRow("2ch 16/48 -> 1,536 kbps") << header(16, 48000, 2) << u"2ch / 1,536 kbps"_s;
    QTest::newRow("2ch 16/44.1 -> 1,411.2 kbps") << header(16, 44100, 2) << u"2ch / 1,411.2 kbps"_s;
    QTest::newRow("1ch 8/11.025 -> 88.2 kbps") << header(8, 11025, 1) << u"1ch / 88.2 kbps"_s;
    QTest::newRow("6ch 24/96 -> 13,824 kbps") << header(24, 96000, 6) << u"6ch / 13,824 kbps"_s;
    // 8 × 8,001 is 64,008 bits a second, so the zeros inside the fraction must survive, while
    // 1,411,200 in the row for 44.1 kHz loses its trailing ones.
    QTest::newRow("1ch 8/8.001 -> 64.008 kbps") << header(8, 8001, 1) << u"1ch / 64.008 kbps"_s;
}

void TstAdvisory::summary()
{
    QFETCH(WavHeader, header);
    QFETCH(QString, expected);
    QCOMPARE(channelSummary(header), expected);
}

void TstAdvisory::notesNameTheNumbers()
{
    // A cut file: the note says by how much, so the user can tell a truncation from a placeholder.
    const WavHeader cut = changed(header(16, 48000, 2), [](WavHeader& h) { h.fileSize -= 1920; });
    // The data should end at byte 192,044 but the file has 190,124, which is 1,920 short. The data
    // size itself is still whole frames, so this is the sole note.
    QCOMPARE(
        headerNotes(cut),
        QStringList{
            u"dataのサイズ(192,000バイト)がファイルの終わりを1,920バイト越えています。途中で切れたファイルか、書き出し途中の仮のサイズです。表示の時間は実際に再生される時間と異なります。"_s});

    const WavHeader wide = header(24, 48000, 6);
    // The order matters in this comparison: the channel limit comes first, then the rate, 24 ×
    // 48,000 × 6 = 6,912,000 bits a second.
    QCOMPARE(headerNotes(wide),
             (QStringList{u"DVD-VideoのLPCMは24Bit/48000Hzでは5chまでです(このファイルは6ch)。"_s,
                          u"ビットレート6,912 kbpsが、DVD-VideoのLPCMの上限6,144 kbpsを超えています。"_s}));

    const WavHeader average = changed(header(16, 48000, 2), [](WavHeader& h) { h.avgBytesPerSecond = 176400; });
    QCOMPARE(
        headerNotes(average),
        QStringList{
            u"平均データ速度(176,400バイト/秒)が、サンプリング周波数×ブロック長(48,000×4=192,000バイト/秒)と一致しません。表示の時間はこの平均データ速度から計算されています。"_s});
}

void TstAdvisory::totals_data()
{
    QTest::addColumn<int>("tracks");
    QTest::addColumn<QString>("sizeText"); // the size total as shown
    QTest::addColumn<QString>("count");
    QTest::addColumn<QString>("size");
    QTest::addColumn<bool>("overSingleLayer");

    const QString manyChapters =
        u"99曲を超えています。多くのオーサリングツールやプレーヤーが扱えるチャプターは99までです。"
        u"プロジェクトにはすべての曲が書き出されます。"_s;
    // Percentages are passed in as finished text, so the expectations do not repeat the
    // calculation they are meant to check.
    const auto share = [](const char* single, const char* dual) {
        return u"1層ディスク(4,700,372,992バイト)の"_s + QLatin1String(single) +
               u"%、2層ディスク(8,543,666,176バイト)の"_s + QLatin1String(dual) +
               u"%です。映像とディスクの管理情報は含みません。"_s;
    };
    const QString overSingle = u"1層ディスクの容量を超えています。"_s;
    const QString overDual = u"2層ディスクの容量も超えています。"_s;

    QTest::newRow("empty table, empty size -> nothing") << 0 << QString() << QString() << QString() << false;
    // 99 is the last count without a chapter note, and a total of "0" gets no share text.
    QTest::newRow("99 tracks -> no chapter note") << 99 << u"0"_s << QString() << QString() << false;
    QTest::newRow("100 tracks -> chapter note") << 100 << u"1,000"_s << manyChapters << share("0.0", "0.0") << false;
    // The shares are about 0.113 % and 0.062 %; both show as 0.1, so the second is rounded up, not
    // cut.
    QTest::newRow("5,293,044 bytes -> share only") << 2 << u"5,293,044"_s << QString() << share("0.1", "0.1") << false;
    QTest::newRow("exactly a single layer -> not over")
        << 1 << u"4,700,372,992"_s << QString() << share("100.0", "55.0") << false;
    // The share still reads 100.0, so the warning has to come from comparing bytes, not the
    // rounded percentage.
    QTest::newRow("one byte more -> over a single layer, marked")
        << 1 << u"4,700,372,993"_s << QString() << overSingle + share("100.0", "55.0") << true;
    // Both warnings appear, single layer first, ahead of the shares: 9,000,000,000 / 4,700,372,992
    // is about 191.47 %.
    QTest::newRow("over a dual layer too")
        << 3 << u"9,000,000,000"_s << QString() << overSingle + overDual + share("191.5", "105.3") << true;
}

void TstAdvisory::totals()
{
    QFETCH(int, tracks);
    QFETCH(QString, sizeText);
    QFETCH(QString, count);
    QFETCH(QString, size);
    QFETCH(bool, overSingleLayer);

    // The total goes in as the text on display, commas included, so the numbers must be read back
    // through the grouping.
    const TotalsAdvice advice = totalsAdvice(tracks, sizeText);
    QCOMPARE(advice.count, count);
    QCOMPARE(advice.size, size);
    QCOMPARE(advice.overSingleLayer, overSingleLayer);
}

QTEST_GUILESS_MAIN(TstAdvisory)
#include "tst_advisory.moc"

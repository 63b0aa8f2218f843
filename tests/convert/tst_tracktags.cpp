// Tags read from files the tests write with the decoding library (and libFLAC for the disc number),
// tag numbers, and the order of files added together.
#include "audiofixture.h"
#include "convert/tracktags.h"
#include "wavbuilder.h"

#include <FLAC/metadata.h>
#include <sndfile.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Writes a short tone in format (SF_FORMAT_...) with the given tag strings (raw bytes; null: none).
bool writeTagged(const QString& path, int format, const char* title, const char* album, const char* track)
{
    // The caller picks the container and the samples are always 16-bit PCM, so one helper serves
    // the FLAC, WAV and AIFF rows.
    return writeAudio(path, AudioFileType{format, SF_FORMAT_PCM_16}, 44100, 1, tone(441, 1, 44100),
                      AudioTags{title, album, track});
}

// Adds "name=value" to a FLAC file's Vorbis comments: the disc number and the album artist, which the
// decoding library cannot write.
bool addComment(const QString& path, const char* field, const char* value)
{
    // The library's own delete function is the deleter, so every early return below frees the
    // chain.
    const std::unique_ptr<FLAC__Metadata_Chain, void (*)(FLAC__Metadata_Chain*)> chain(FLAC__metadata_chain_new(),
                                                                                       FLAC__metadata_chain_delete);
    // libFLAC takes a char path, so the name is encoded as the file system expects. The variable
    // keeps the bytes alive during the call.
    const QByteArray name = QFile::encodeName(path);
    if (!chain || !FLAC__metadata_chain_read(chain.get(), name.constData()))
        return false;
    // Declared after the chain and so destroyed before it, as the iterator points into the chain.
    const std::unique_ptr<FLAC__Metadata_Iterator, void (*)(FLAC__Metadata_Iterator*)> it(
        FLAC__metadata_iterator_new(), FLAC__metadata_iterator_delete);
    FLAC__metadata_iterator_init(it.get(), chain.get());
    // The iterator starts at the first metadata block. Running out of blocks without meeting a
    // comment block is a failure, as no block is created here.
    while (FLAC__metadata_iterator_get_block_type(it.get()) != FLAC__METADATA_TYPE_VORBIS_COMMENT)
        if (!FLAC__metadata_iterator_next(it.get()))
            return false;
    // The block still belongs to the chain: it is changed in place and must not be freed here.
    FLAC__StreamMetadata* block = FLAC__metadata_iterator_get_block(it.get());
    FLAC__StreamMetadata_VorbisComment_Entry entry;
    if (!FLAC__metadata_object_vorbiscomment_entry_from_name_value_pair(&entry, field, value))
        return false;
    // The false hands the entry's memory to the block instead of copying it, so the entry is not
    // freed here. Nothing reaches the file until the chain is written; the true lets existing
    // padding take up the growth, which can spare rewriting the whole file.
    return FLAC__metadata_object_vorbiscomment_append_comment(block, entry, false) &&
           FLAC__metadata_chain_write(chain.get(), true, false);
}

// Puts four fields on one line for comparing, with the track before the disc. The album artist is
// left out and has its own test.
QString render(const TrackTags& tags)
{
    // Title and album go in through one arg() call, which replaces both at once; in two calls a
    // title holding "%2" would be filled with the album.
    return u"%1 | %2 | %3 | %4"_s.arg(tags.title, tags.album).arg(tags.track).arg(tags.disc);
}

// "album:disc:track" per file ("-": no tags) into tags in drop order.
QList<TrackTags> tagList(const QString& files)
{
    QList<TrackTags> list;
    // Skipping empty parts makes an empty string mean no files at all, rather than one file
    // without tags.
    for (const QString& file : files.split(u' ', Qt::SkipEmptyParts)) {
        TrackTags tags;
        const QStringList parts = file.split(u':');
        // "A:0:3" gives album A, no disc, track 3. "-" has a single part and keeps the default
        // tags.
        if (parts.size() == 3) {
            tags.album = parts.at(0);
            tags.disc = parts.at(1).toInt();
            tags.track = parts.at(2).toInt();
        }
        // Files without tags are added too, so that an index in the list is the file's place in
        // the drop.
        list.append(tags);
    }
    return list;
}

} // namespace

// The reading tests write real files into a temporary directory and read them back; the tests for
// names, numbers and order work on values alone. A number of 0 stands for no track or no disc
// throughout.
class TstTrackTags : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QLocale::setDefault(QLocale::c()); }

    void readTrackTags_data();
    void readTrackTags();
    void albumArtist();
    void unreadable();
    void taggedBaseName_data();
    void taggedBaseName();
    void tagNumber_data();
    void tagNumber();
    void trackOrder_data();
    void trackOrder();
};

void TstTrackTags::readTrackTags_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<QByteArray>("title"); // null: no such tag
    QTest::addColumn<QByteArray>("album");
    QTest::addColumn<QByteArray>("track");
    QTest::addColumn<QByteArray>("disc"); // FLAC only
    QTest::addColumn<QString>("expected");

    // Held as int because a row value must have exactly the type of its column, and the SF_FORMAT_
    // names are enumerators. The AIFF row casts for the same reason.
    const int flac = SF_FORMAT_FLAC;
    const int wav = SF_FORMAT_WAV;
    QTest::newRow("FLAC with every tag") << flac << QByteArray("夜の曲 Träumerei") << QByteArray("Album")
                                         << QByteArray("3/12") << QByteArray("2/2")
                                         << u"夜の曲 Träumerei | Album | 3 | 2"_s;
    QTest::newRow("FLAC without tags") << flac << QByteArray() << QByteArray() << QByteArray() << QByteArray()
                                       << u" |  | 0 | 0"_s;
    // A number out of range counts as missing and is not clamped; the title beside it is still
    // read.
    QTest::newRow("FLAC, track 0 and a disc of 2^31-1 are none")
        << flac << QByteArray("t") << QByteArray() << QByteArray("0") << QByteArray("2147483647") << u"t |  | 0 | 0"_s;
    // 2^32-1 would turn into -1 if it were cut to 32 bits; it must come out as 0 and leave the
    // disc number alone.
    QTest::newRow("FLAC, track 2^32-1 is none, disc 1")
        << flac << QByteArray("t") << QByteArray() << QByteArray("4294967295") << QByteArray("1") << u"t |  | 0 | 1"_s;
    QTest::newRow("FLAC, blanks around the texts")
        << flac << QByteArray("  spaced  ") << QByteArray(" A ") << QByteArray(" 07 ") << QByteArray(" 1 / 2")
        << u"spaced | A | 7 | 1"_s;
    // "夜の曲" in Shift_JIS, as Japanese Windows writes a WAV's INFO list.
    QTest::newRow("WAV INFO in Shift_JIS") << wav << QByteArray("\x96\xe9\x82\xcc\x8b\xc8") << QByteArray("Album")
                                           << QByteArray("07") << QByteArray() << u"夜の曲 | Album | 7 | 0"_s;
    // The same title as in the Shift_JIS row, in a file of the same kind: only the bytes
    // themselves tell the two encodings apart.
    QTest::newRow("WAV INFO in UTF-8") << wav << QByteArray("夜の曲") << QByteArray() << QByteArray("1") << QByteArray()
                                       << u"夜の曲 |  | 1 | 0"_s;
    // A title that cannot be decoded is dropped by itself, and track 2 is still read.
    QTest::newRow("WAV INFO in neither encoding: no title")
        << wav << QByteArray("\x80\xa0\xfd") << QByteArray() << QByteArray("2") << QByteArray() << u" |  | 2 | 0"_s;
    QTest::newRow("AIFF's name chunk") << int(SF_FORMAT_AIFF) << QByteArray("Name") << QByteArray() << QByteArray()
                                       << QByteArray() << u"Name |  | 0 | 0"_s;
}

void TstTrackTags::readTrackTags()
{
    QFETCH(int, format);
    QFETCH(QByteArray, title);
    QFETCH(QByteArray, album);
    QFETCH(QByteArray, track);
    QFETCH(QByteArray, disc);
    QFETCH(QString, expected);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // WAV and AIFF files get a neutral extension, so their format has to be found from the
    // content. The Japanese name also takes a non-ASCII path through writing and reading.
    const QString path = dir.filePath(format == SF_FORMAT_FLAC ? u"曲.flac"_s : u"曲.audio"_s);
    // constData() of a null QByteArray points to an empty string, not to null, so without this
    // check a missing tag would be written as an empty one.
    auto bytes = [](const QByteArray& b) { return b.isNull() ? nullptr : b.constData(); };
    QVERIFY(writeTagged(path, format, bytes(title), bytes(album), bytes(track)));
    // The comment is added to the finished file, so this has to come after writeTagged(). Only
    // FLAC rows may set a disc, since addComment() opens the file as FLAC.
    if (!disc.isNull())
        QVERIFY(addComment(path, "DISCNUMBER", disc.constData()));
    QCOMPARE(render(::readTrackTags(path)), expected);
}

// The album artist, which tells two albums of the same name apart, from FLAC's Vorbis comments.
void TstTrackTags::albumArtist()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString with = dir.filePath(u"with.flac"_s);
    const QString without = dir.filePath(u"without.flac"_s);
    QVERIFY(writeTagged(with, SF_FORMAT_FLAC, "t", "Live", "1"));
    QVERIFY(addComment(with, "ALBUMARTIST", " 楽団 "));
    QVERIFY(writeTagged(without, SF_FORMAT_FLAC, "t", "Live", "2"));
    // The blanks around the written value are trimmed, as for title and album; a file without the
    // field gives an empty string.
    QCOMPARE(::readTrackTags(with).albumArtist, u"楽団"_s);
    QCOMPARE(::readTrackTags(without).albumArtist, QString());
}

// A text file named as FLAC, a path that does not exist and a directory all give default tags, the
// same answer as an audio file without tags.
void TstTrackTags::unreadable()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString text = dir.filePath(u"notes.flac"_s);
    QVERIFY(writeFile(text, "TITLE=not audio\n"));
    QCOMPARE(::readTrackTags(text), TrackTags());
    QCOMPARE(::readTrackTags(dir.filePath(u"missing.flac"_s)), TrackTags());
    QCOMPARE(::readTrackTags(dir.path()), TrackTags());

    // An unknown INFO entry of size 2^32-8 sends the decoding library's open back to the entry
    // itself for ever; like a conversion, the tag reading never gives it such a file.
    WavShape shape = pcmShape(16, 48000, 2, 64);
    // The size -8 is stored as 2^32-8. Adding the 8 bytes of the entry's header gives 2^32, which
    // wraps to 0 in 32 bits, so the step to the next entry moves nowhere.
    shape.chunksBeforeData = {chunk("LIST", "INFO" + chunkHeader("junk", -8) + "Title")};
    const QString hostile = dir.filePath(u"hostile.wav"_s);
    QVERIFY(writeWav(hostile, shape));
    QCOMPARE(::readTrackTags(hostile), TrackTags());
}

void TstTrackTags::taggedBaseName_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<int>("track");
    QTest::addColumn<QString>("expected");

    QTest::newRow("title and track") << u"夜の曲"_s << 3 << u"03 夜の曲"_s;
    QTest::newRow("title without a track number") << u"夜の曲"_s << 0 << u"夜の曲"_s;
    // Without a title the source's file name is used, and the track number is not put in front.
    // Only the last suffix goes: "01.v2.flac" gives "01.v2".
    QTest::newRow("a track number without a title: the source's name") << QString() << 3 << u"01.v2"_s;
    // The title passes through the same cleaning as any file name: the slash becomes full-width
    // and the newline a blank.
    QTest::newRow("a title of a slash and a control character") << u"a/\nb"_s << 1 << u"01 a／ b"_s;
}

void TstTrackTags::taggedBaseName()
{
    QFETCH(QString, title);
    QFETCH(int, track);
    QFETCH(QString, expected);
    TrackTags tags;
    tags.title = title;
    tags.track = track;
    QCOMPARE(::taggedBaseName(tags, u"/music/album/01.v2.flac"_s), expected);
}

// Accepts 1 to 9999, with blanks around it and an optional "/total" behind it. Everything else
// gives 0, the value for no number.
void TstTrackTags::tagNumber_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("expected");

    QTest::newRow("3") << u"3"_s << 3;
    QTest::newRow("03") << u"03"_s << 3;
    QTest::newRow("3/12") << u" 3/12"_s << 3;
    QTest::newRow("1") << u"1"_s << 1;
    QTest::newRow("9999") << u"9999"_s << 9999;
    QTest::newRow("10000") << u"10000"_s << 0;
    QTest::newRow("0") << u"0"_s << 0;
    QTest::newRow("2^31-1") << u"2147483647"_s << 0;
    QTest::newRow("2^32-1") << u"4294967295"_s << 0;
    // Too large even for 64 bits, so a failed or wrapped conversion must also end as 0.
    QTest::newRow("20 digits") << u"99999999999999999999"_s << 0;
    QTest::newRow("-1") << u"-1"_s << 0;
    // QString::toInt() would accept the sign, so the text has to be checked for plain digits as
    // well.
    QTest::newRow("+3") << u"+3"_s << 0;
    QTest::newRow("empty") << QString() << 0;
    QTest::newRow("a3") << u"a3"_s << 0;
    // Unicode counts this character as a digit, so a test with QChar::isDigit() would let it
    // through; only ASCII digits are taken.
    QTest::newRow("full-width 3") << u"３"_s << 0;
}

void TstTrackTags::tagNumber()
{
    QFETCH(QString, text);
    QFETCH(int, expected);
    QCOMPARE(::tagNumber(text), expected);
}

// The expected list gives, for each place in the result, the index the file had in the drop.
// "A:0:3 A:0:1 A:0:2" gives 1, 2, 0: track 1 was dropped second, track 2 third and track 3 first.
void TstTrackTags::trackOrder_data()
{
    QTest::addColumn<QString>("dropped"); // "album:disc:track" per file, "-" for one without tags
    QTest::addColumn<QList<qsizetype>>("expected");

    QTest::newRow("one album given in the wrong order") << u"A:0:3 A:0:1 A:0:2"_s << QList<qsizetype>{1, 2, 0};
    // Only places 0 and 2 hold numbered files, and those two swap; the untagged files stay at 1
    // and 3.
    QTest::newRow("files without a number keep their places") << u"A:0:2 - A:0:1 -"_s << QList<qsizetype>{2, 1, 0, 3};
    QTest::newRow("disc before track") << u"A:2:1 A:1:2 A:1:1 A:2:2"_s << QList<qsizetype>{2, 1, 0, 3};
    // If a missing disc sorted as 0, track 2 would come first and give 1, 2, 0. Counted as disc 1
    // it follows track 1 of that disc.
    QTest::newRow("no disc counts as disc 1") << u"A:2:1 A:0:2 A:1:1"_s << QList<qsizetype>{2, 1, 0};
    // B comes first because it was dropped first, not by its name; each album is then sorted
    // within itself.
    QTest::newRow("two albums are not interleaved") << u"B:0:2 A:0:1 B:0:1 A:0:2"_s << QList<qsizetype>{2, 0, 1, 3};
    // X2 was dropped first, yet disc 1 leads: here the disc number outranks the order in which the
    // albums appeared.
    QTest::newRow("an album named per disc still comes disc by disc")
        << u"X2:2:1 X1:1:1 X2:2:2 X1:1:2"_s << QList<qsizetype>{1, 3, 0, 2};
    // The sort has to be stable, or files with the same number could change places.
    QTest::newRow("equal numbers keep the drop order") << u"A:0:1 A:0:1"_s << QList<qsizetype>{0, 1};
    QTest::newRow("nothing numbered") << u"- - -"_s << QList<qsizetype>{0, 1, 2};
    QTest::newRow("nothing dropped") << QString() << QList<qsizetype>{};
}

void TstTrackTags::trackOrder()
{
    QFETCH(QString, dropped);
    QFETCH(QList<qsizetype>, expected);
    QCOMPARE(::trackOrder(tagList(dropped)), expected);
}

QTEST_GUILESS_MAIN(TstTrackTags)
#include "tst_tracktags.moc"

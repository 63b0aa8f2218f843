// The offer to convert a drop's left-over files: which files count and in what order, when the offer
// is worth making, cue sheets counted by name, and a reading that hangs, throws or outlives the offer
// never blocking the caller's event loop or answering twice.
#include "convert/convertoffer.h"
#include "convert/cuesheet.h"

#include "audiofixture.h"
#include "gate.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <stdexcept>
#include <thread>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// Long enough for a busy machine to start a thread, short enough to wait for in a test.
constexpr auto ShortTimeout = 1000ms;
// A time limit no probe can reach in a test: files held at the gate are never given up on.
constexpr std::chrono::hours NeverLate{1};

// The gate and what the stand-in notes: every path it read and how many were read at once.
struct OfferGate : Gate
{
    QStringList read; // under the mutex
    std::atomic<int> running = 0;
    std::atomic<int> mostAtOnce = 0;
};

// Stands in for the decoding library; a file's name says how it is read. "junk..." is not audio;
// "throw..." makes the probe throw; "hang..." is read until the gate opens and is then audio (an
// answer that comes too late must still not count); "slow..." takes a while, then is audio; any
// other name is audio. Every path read is noted, and how many were being read at once.
ConvertOffer::Probe fakeProbe(const std::shared_ptr<OfferGate>& gate)
{
    return [gate](const QString& path) -> std::optional<SourceFormat> {
        const int now = ++gate->running;
        int most = gate->mostAtOnce;
        while (now > most && !gate->mostAtOnce.compare_exchange_weak(most, now)) {
        }
        struct Leave
        {
            std::atomic<int>& running;
            ~Leave() { --running; }
        } leave{gate->running};

        const QString name = QFileInfo(path).fileName();
        {
            const std::lock_guard lock(gate->mutex);
            gate->read.append(name);
        }
        if (name.startsWith(u"junk"_s))
            return std::nullopt;
        if (name.startsWith(u"throw"_s))
            throw std::runtime_error("the library gave up");
        if (name.startsWith(u"hang"_s)) {
            gate->pass();
        }
        if (name.startsWith(u"slow"_s))
            std::this_thread::sleep_for(50ms);
        SourceFormat format;
        format.container = SourceFormat::Container::Flac;
        format.bits = 16;
        format.rate = 44100;
        format.channels = 2;
        return format;
    };
}

QStringList pathsOf(const QStringList& names)
{
    QStringList paths;
    for (const QString& name : names)
        paths.append(u"/drop/"_s + name);
    return paths;
}

QStringList namesOf(const QStringList& paths)
{
    QStringList names;
    for (const QString& path : paths)
        names.append(QFileInfo(path).fileName());
    return names;
}

} // namespace

class TstConvertOffer : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QLocale::setDefault(QLocale::c()); }
    void init();
    void cleanup();

    void leftOvers_data();
    void leftOvers();
    void realFiles();
    void hangingProbeLeavesEventLoopFree();
    void readsAFewAtOnce();
    void goesWhileAProbeIsStuck();

private:
    std::shared_ptr<OfferGate> m_gate;
};

void TstConvertOffer::init()
{
    m_gate = std::make_shared<OfferGate>();
}

void TstConvertOffer::cleanup()
{
    m_gate->release(); // a probe still stuck ends now
}

void TstConvertOffer::leftOvers_data()
{
    QTest::addColumn<QStringList>("leftOver"); // the file that stopped the drop first
    QTest::addColumn<QStringList>("offered");
    QTest::addColumn<bool>("worthOffering");

    const auto row = [](const char* name, const QStringList& leftOver, const QStringList& offered, bool worth) {
        QTest::newRow(name) << leftOver << offered << worth;
    };
    row("stopped by a FLAC; garbage, then a second FLAC after it", {u"a.flac"_s, u"junk.wav"_s, u"b.flac"_s},
        {u"a.flac"_s, u"b.flac"_s}, true);
    row("stopped by garbage; a FLAC after it and no cue sheet: not worth it", {u"junk.wav"_s, u"b.flac"_s},
        {u"b.flac"_s}, false);
    row("only garbage", {u"junk.wav"_s, u"junk2.aiff"_s, u"junk3"_s}, {}, false);
    row("a .CUE among garbage counts unread", {u"junk.wav"_s, u"disc.CUE"_s, u"junk2.wav"_s}, {u"disc.CUE"_s}, true);
    row("only the suffix makes a cue sheet", {u"junk.cue.wav"_s, u"junkcue"_s, u"Disc.Cue"_s, u"junk.cue~"_s},
        {u"Disc.Cue"_s}, true);
    row("nothing left over", {}, {}, false);
    row("the stopping file never answers: a FLAC after it alone is not worth it", {u"hang.flac"_s, u"b.flac"_s},
        {u"b.flac"_s}, false);
    row("a slow file counts", {u"slow.flac"_s, u"junk.wav"_s}, {u"slow.flac"_s}, true);
    row("a probe that throws counts as unreadable", {u"throw.flac"_s, u"cd.cue"_s, u"throw2.wav"_s}, {u"cd.cue"_s},
        true);
    row("more files than are read at once keep their order",
        {u"slow1.flac"_s, u"junk1.wav"_s, u"2.flac"_s, u"slow3.flac"_s, u"junk4.wav"_s, u"5.cue"_s, u"slow6.flac"_s,
         u"junk7.wav"_s, u"8.flac"_s, u"slow9.flac"_s},
        {u"slow1.flac"_s, u"2.flac"_s, u"slow3.flac"_s, u"5.cue"_s, u"slow6.flac"_s, u"8.flac"_s, u"slow9.flac"_s},
        true);
    row("the same file twice is offered twice, as dropped", {u"a.flac"_s, u"a.flac"_s}, {u"a.flac"_s, u"a.flac"_s},
        true);
}

void TstConvertOffer::leftOvers()
{
    QFETCH(QStringList, leftOver);
    QFETCH(QStringList, offered);
    QFETCH(bool, worthOffering);

    ConvertOffer offer(fakeProbe(m_gate));
    // Only a file that hangs is given up on soon; the others keep the time a busy machine may need.
    if (std::any_of(leftOver.cbegin(), leftOver.cend(), [](const QString& name) { return name.startsWith(u"hang"_s); }))
        offer.setProbeTimeout(ShortTimeout);
    QSignalSpy answered(&offer, &ConvertOffer::answered);
    offer.start(pathsOf(leftOver));
    // Never from inside the call: the answer comes through the event loop.
    QCOMPARE(answered.count(), 0);

    QTRY_COMPARE(answered.count(), 1);
    QCOMPARE(namesOf(answered.first().at(0).toStringList()), offered);
    QCOMPARE(answered.first().at(1).toBool(), worthOffering);

    // Every file but the cue sheets was read, each once.
    QStringList probed;
    for (const QString& name : leftOver) {
        if (!isCueSheetPath(name))
            probed.append(name);
    }
    {
        const std::lock_guard lock(m_gate->mutex);
        QStringList read = m_gate->read;
        std::sort(read.begin(), read.end());
        std::sort(probed.begin(), probed.end());
        QCOMPARE(read, probed);
    }

    // A late answer and a second start change nothing: the offer answers once.
    m_gate->release();
    offer.start(pathsOf({u"c.flac"_s}));
    QTRY_COMPARE(m_gate->released.load(), m_gate->blocked.load());
    QTest::qWait(100); // what might still arrive (the late answer) would arrive in this time
    QCOMPARE(answered.count(), 1);
}

// The decoding library itself, on files as other programs write them.
void TstConvertOffer::realFiles()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const auto path = [&dir](const char* name) { return dir.filePath(QString::fromLatin1(name)); };
    const std::vector<double> samples = tone(4410, 2, 44100);
    QVERIFY(writeAudio(path("ext24.wav"), wavExtensibleType(24), 44100, 2, samples));
    QVERIFY(writeAudio(path("album.flac"), flacType(16), 44100, 2, samples));
    QVERIFY(writeAudio(path("take.aiff"), aiffType(24), 48000, 2, samples));
    QVERIFY(writeAudio(path("take.w64"), w64Type(24), 96000, 2, samples));
    QVERIFY(writeAudio(path("float.wav"), wavType(32, true), 48000, 2, samples));
    QVERIFY(writeAudio(path("u8.wav"), wavType(8), 22050, 2, samples));
    QVERIFY(writeAudio(path("int32.wav"), wavType(32), 48000, 2, samples));
    const auto write = [&path](const char* name, const QByteArray& bytes) {
        QFile file(path(name));
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
    };
    QVERIFY(write("junk.wav", QByteArrayLiteral("RIFF\x04\x00\x00\x00WAVEjunk")));
    QVERIFY(write("empty.flac", {}));
    QVERIFY(write("disc.cue", QByteArrayLiteral("FILE \"album.flac\" WAVE\r\n")));

    const QStringList leftOver{path("ext24.wav"),  path("junk.wav"),  path("album.flac"), path("take.aiff"),
                               path("take.w64"),   path("float.wav"), path("u8.wav"),     path("int32.wav"),
                               path("empty.flac"), path("disc.cue"),  path("missing.wav")};
    ConvertOffer offer;
    QSignalSpy answered(&offer, &ConvertOffer::answered);
    offer.start(leftOver);
    QTRY_COMPARE(answered.count(), 1);
    QCOMPARE(namesOf(answered.first().at(0).toStringList()),
             (QStringList{u"ext24.wav"_s, u"album.flac"_s, u"take.aiff"_s, u"take.w64"_s, u"float.wav"_s, u"u8.wav"_s,
                          u"int32.wav"_s, u"disc.cue"_s}));
    QVERIFY(answered.first().at(1).toBool());
}

void TstConvertOffer::hangingProbeLeavesEventLoopFree()
{
    ConvertOffer offer(fakeProbe(m_gate));
    offer.setProbeTimeout(ShortTimeout);
    QSignalSpy answered(&offer, &ConvertOffer::answered);
    bool ticked = false;
    QTimer::singleShot(10ms, this, [&ticked] { ticked = true; });
    QElapsedTimer since;
    since.start();

    offer.start(pathsOf({u"hang.flac"_s}));
    QTRY_COMPARE(m_gate->blocked.load(), 1);
    // The loop goes on while the file is stuck: a timer fires, and the offer gives up on the file. It has
    // not answered before the file's time limit (unless a busy machine took that long to get here).
    QTRY_VERIFY(ticked);
    QVERIFY(answered.count() == 0 || since.hasExpired(ShortTimeout.count()));
    QTRY_COMPARE(answered.count(), 1);
    QCOMPARE(answered.first().at(0).toStringList(), QStringList());
    QCOMPARE(answered.first().at(1).toBool(), false);
    QCOMPARE(m_gate->released.load(), 0); // given up on, not answered
}

void TstConvertOffer::readsAFewAtOnce()
{
    QStringList leftOver;
    for (int k = 0; k < 12; ++k)
        leftOver.append(u"hang%1.flac"_s.arg(k));
    ConvertOffer offer(fakeProbe(m_gate));
    offer.setProbeTimeout(NeverLate);
    QSignalSpy answered(&offer, &ConvertOffer::answered);
    offer.start(pathsOf(leftOver));
    // As many files as are read at once are held in their reading, and no other is begun meanwhile.
    QTRY_COMPARE(m_gate->blocked.load(), ConvertOffer::ProbesAtOnce);
    {
        const std::lock_guard lock(m_gate->mutex);
        QCOMPARE(m_gate->read.size(), ConvertOffer::ProbesAtOnce);
    }
    m_gate->release();
    QTRY_COMPARE(answered.count(), 1);
    QCOMPARE(namesOf(answered.first().at(0).toStringList()), leftOver);
    QCOMPARE(m_gate->mostAtOnce.load(), ConvertOffer::ProbesAtOnce);
}

void TstConvertOffer::goesWhileAProbeIsStuck()
{
    auto offer = std::make_unique<ConvertOffer>(fakeProbe(m_gate));
    offer->start(pathsOf({u"hang.flac"_s, u"b.flac"_s}));
    QTRY_COMPARE(m_gate->blocked.load(), 1);
    offer.reset(); // the window drops the offer of an older drop: nothing waits for the stuck file

    // The stuck thread ends later and finds nobody to answer (the sanitizers see any use of the offer).
    m_gate->release();
    QTRY_COMPARE(m_gate->released.load(), 1);
    QTest::qWait(100);
}

QTEST_GUILESS_MAIN(TstConvertOffer)
#include "tst_convertoffer.moc"

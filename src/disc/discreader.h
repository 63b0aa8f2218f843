// Reads back what the authoring program wrote: the title set's IFO and the LPCM payload of its VOBs.
// Both parse outside input and check every offset against the bytes they hold.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

struct IfoCell
{
    bool seamless = false;
    bool stcDiscontinuity = false;
    qint64 frames = 0; // playback time in video frames
    int fps = 0;       // 25 or 30 as the time's rate bits say, 0 when they name neither
};

struct IfoSummary
{
    QString error; // empty when the file was read; then the fields below hold
    int titles = 0;
    int chapters = 0; // part-of-title entries of title 1
    int pgcs = 0;
    QList<int> chapterCells; // the first cell of each chapter (part of title) in title 1's PGC, 1-based
    QList<int> programCells; // the entry cell of each program of the first PGC, 1-based
    QList<IfoCell> cells;    // the cells of the first PGC
    int audioStreams = 0;
    int audioCoding = -1; // 4 is LPCM
    int audioBits = 0;
    int audioRate = 0;
    int audioChannels = 0;
};

// The video title set information (VTS_01_0.IFO) of a disc with one title.
IfoSummary readVtsIfo(QByteArrayView bytes);

// One packet of the LPCM substream 0xA0.
struct LpcmPacket
{
    QByteArrayView payload;    // the samples after the LPCM header
    std::optional<qint64> pts; // the presentation time of the first audio unit starting in the packet
    // Where that unit starts: its byte in the payload is firstUnitPointer - LpcmPointerBase.
    int firstUnitPointer = 0;
};

// One 2048-byte pack of a VOB: hands each packet of the LPCM substream 0xA0 to sink in order.
// Returns an empty text, or what is malformed in the pack.
QString lpcmPayloads(QByteArrayView pack, const std::function<void(const LpcmPacket&)>& sink);

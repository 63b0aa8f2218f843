// The read-back of a title's program stream after authoring: every cell starts on its planned chapter
// frame with its track's first sample and nothing of the track before it, every audio packet but the last
// carries the stamp of a unit starting in it, the decoder buffers never overflow nor run dry, and the clock
// never goes back nor runs faster than the mux rate.
#pragma once

#include "discplan.h"
#include "discreader.h"
#include "programstream.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

// Takes the title's packs one at a time, so a title of any length is checked in one pass with little memory.
// Every field comes from outside and is checked before it is used.
class TitleAudit
{
public:
    // cellSectors: the first sector of each cell, counted from the start of the title's first VOB.
    TitleAudit(const DiscPlan& plan, const QList<qint64>& cellSectors);
    // The next pack; an empty text, or the first fault found (later packs are then ignored).
    QString addPack(QByteArrayView pack);
    // After the last pack: the first fault, or what is missing.
    QString finish();

private:
    QString fault(const QString& text);
    QString video(const PesPacket& packet, qint64 scr);
    QString audio(const LpcmPacket& packet, qint64 scr);

    DiscPlan m_plan;
    QList<qint64> m_cellSectors;
    QString m_fault;
    qint64 m_sector = 0;
    std::optional<qint64> m_lastScr;
    qsizetype m_cell = 0;
    std::optional<qint64> m_expectFrame; // a cell began: the next picture must be this I-frame
    qint64 m_frameTicks = 0;
    // Video: pictures seen, the unexamined tail of the stream, the last picture's times.
    qint64 m_pictures = 0;
    QByteArray m_carry;
    std::optional<qint64> m_firstPts;
    qint64 m_lastDts = 0;
    // Audio: bytes seen and the presentation time of byte 0.
    qint64 m_audioBytes = 0;
    std::optional<qint64> m_audioBase;
    qint64 m_unitBytes = 1;
    DecoderBuffer m_videoBuffer;
    DecoderBuffer m_lpcmBuffer;
};

// Audits the title in videoTs (VTS_01_0.IFO and VTS_01_<n>.VOB) against the plan. Returns the first fault as
// the user reads it after DiscTexts::VerifyFailed, or an empty text; progress as verifyDisc's.
QString auditTitle(const DiscPlan& plan, const QString& videoTs, const std::function<bool(double)>& progress = {});

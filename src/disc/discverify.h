// The self-check of a finished disc: its IFO and the LPCM payload of its VOBs against the plan.
#pragma once

#include "discplan.h"

#include <QByteArrayView>
#include <QString>

#include <functional>

// Reads VTS_01_0.IFO and every VTS_01_<n>.VOB in videoTs. The IFO must hold one title whose chapters,
// programs and cells are the plan's tracks, the table's LPCM format, seamless cells after the first and
// cell times of the planned chapter lengths; the VOBs' LPCM payload must equal the planned stream byte
// for byte. Returns the first difference as the user reads it after DiscTexts::VerifyFailed, or an empty text.
// progress gets the fraction read and answers false to stop (the result is then meaningless).
QString verifyDisc(const DiscPlan& plan, const QString& videoTs, const std::function<bool(double)>& progress = {});

// Hands every 2048-byte pack of VTS_01_1.VOB, VTS_01_2.VOB... in videoTs to pack with its file's name, in order, until
// pack answers a fault; progress gets the packs read so far and answers false to stop. Returns the fault, a file that
// cannot be read, DiscTexts::Cancelled, or an empty text.
QString readTitlePacks(const QString& videoTs, const std::function<QString(const QString&, QByteArrayView)>& pack,
                       const std::function<bool(qint64)>& progress);

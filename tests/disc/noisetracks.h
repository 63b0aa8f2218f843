// Noise tracks for the disc tests: full-scale random samples in WAV files, so a lost, doubled or shifted
// sample anywhere shows, and the sources as the disc takes them.
#pragma once

#include "disc/discplan.h"

#include <QByteArray>
#include <QList>
#include <QString>

struct NoiseTracks
{
    QList<DiscTrack> sources;
    QByteArray samples; // every track's data chunk, concatenated in WAV byte order
};

// Tracks of these lengths in frames, as a plan takes them: no files behind them.
QList<PlannedTrack> plannedTracks(const QList<qint64>& frames);

// Writes one file per length into dir ("トラック 01.wav", ...: blanks and Japanese in every name).
NoiseTracks writeNoiseTracks(const QString& dir, int bits, qint32 rate, int channels, const QList<qint64>& frames,
                             quint32 seed = 1);

// Every file and folder under dir, hidden ones included, relative to it and sorted.
QStringList listTree(const QString& dir);

// Runs a program to its end with an argument list; its standard output, or a null array when it fails.
QByteArray runProgram(const QString& program, const QStringList& arguments, int timeoutMs = 120000);

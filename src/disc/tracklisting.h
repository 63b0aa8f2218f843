// What a line of the generated track-list picture says of a track: its title without the number the
// line already shows, and its playing time.
#pragma once

#include "intake/wavinspection.h"

#include <QString>

#include <optional>

struct ListedTrack
{
    QString title;
    QString duration; // "3:25"; empty without a header to tell it
};

// The track at place number (from 1) of the table, from its name text ("01 夜明け前.wav") and header:
// the extension goes, and so does a leading "01 " that repeats number, as converted copies are named
// "NN title"; any other leading number is part of the title ("99 Luftballons" at place 3).
ListedTrack listedTrack(const QString& name, const std::optional<WavHeader>& header, int number);

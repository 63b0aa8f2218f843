// What is known of a disc before it is made: its size from the headers the tracks were listed with, the
// disc it fits, and the folder it goes into unless another is chosen.
#pragma once

#include "discplan.h"

#include <QList>
#include <QString>

#include <optional>

struct DiscEstimate
{
    enum class Fits
    {
        SingleLayer,
        DualLayer,
        Neither,
    };
    qint64 bytes = 0;
    Fits fits = Fits::SingleLayer;
};

// The audio as it will be laid out (in the first readable track's format), plus the picture and the
// structures. None when no track has a header that gives its length.
// withMenu adds the song menu's pages.
std::optional<DiscEstimate> estimateDisc(const QList<DiscTrack>& sources, VideoSystem system, bool withMenu = false);

// The disc's folder inside parent; the default one is inside the folder of the first track (none without
// tracks). Paths with "/" separators.
QString discFolderIn(const QString& parent);
QString defaultDiscFolder(const QList<DiscTrack>& sources);

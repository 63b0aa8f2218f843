// What is known of a disc before it is made: its size from the headers the tracks were listed with, the
// disc it fits, and the folder it goes into unless another is chosen.
#pragma once

#include "discplan.h"

#include <QList>
#include <QString>

#include <optional>

// What a disc's files take: its folder and the image of it. As an estimate, bounds the disc never exceeds.
struct DiscSize
{
    qint64 folder = 0;
    qint64 image = 0;
};

// The folder and image of a disc whose title is titlePacks packs of the program stream, whose menu's streams
// (when it has one) take menuBytes in menuVobus VOBUs: the IFO files and their backups, bounded from the VOBUs
// their address maps list, and the image's own structures around the files.
DiscSize discSize(const DiscPlan& plan, qint64 titlePacks, qint64 menuBytes, qint64 menuVobus);
// Before the picture is encoded: each GOP of the still takes at most its allowance, the menu its estimate.
DiscSize estimatedDiscSize(const DiscPlan& plan, bool withMenu);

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

// The image of the audio as it will be laid out (in the first readable track's format), the picture and the
// structures; never less than the image or the folder made of it. None when no track has a header that gives
// its length.
// withMenu adds the song menu's pages.
std::optional<DiscEstimate> estimateDisc(const QList<DiscTrack>& sources, VideoSystem system, bool withMenu = false);

// The disc's folder inside parent; the default one is inside the folder of the first track (none without
// tracks). Paths with "/" separators.
QString discFolderIn(const QString& parent);
QString defaultDiscFolder(const QList<DiscTrack>& sources);

// One track as the table keeps it: the texts of its row and, for advice only, the header read from its file.
#pragma once

#include "trackrow.h"

#include <optional>

struct Track
{
    TrackRow texts;
    // What the inspection read; none for rows formed elsewhere, which then carry no header advice.
    std::optional<WavHeader> header;
};

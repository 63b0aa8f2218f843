#include "formatcheck.h"

#include "intake/dvdvideo.h"
#include "intake/numbertexts.h"
#include "table/texts.h"
#include "tracktable.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

// Rounds half up, as qRound does, but stays a double: a rate text too large for an int must give a
// wrong format, not an integer overflow.
double roundHalfUp(double value)
{
    return std::floor(value + 0.5);
}

// A format's code is its rate plus its bits, so the accepted codes are those of the LPCM forms:
// 48016, 48024 and 96024.
bool isAcceptedCode(int code)
{
    return std::ranges::any_of(DvdDisc::LpcmFormats,
                               [code](const DvdDisc::LpcmFormat& format) { return format.rate + format.bits == code; });
}

} // namespace

int FormatCode(const TrackTable& table, int row)
{
    const double sum =
        parseTableText(table.text(TrackTable::Bits, row)) + parseTableText(table.text(TrackTable::Rate, row));
    const double rounded = roundHalfUp(sum);
    // Outside the 32-bit range no code can be an accepted one; the ends of the range stand for it.
    if (std::isnan(rounded) || rounded < double(INT_MIN))
        return INT_MIN;
    if (rounded > double(INT_MAX))
        return INT_MAX;
    return int(rounded);
}

bool CheckDvdFormat(const TrackTable& table)
{
    const int n = table.rowCount();
    for (int k = 0; k < n; ++k) {
        if (!isAcceptedCode(FormatCode(table, k)))
            return true;
    }
    return false;
}

bool CheckUniformFormat(const TrackTable& table)
{
    const int n = table.rowCount();
    for (int k = 1; k < n; ++k) {
        const double bitsBefore = parseTableText(table.text(TrackTable::Bits, k - 1));
        const double bits = parseTableText(table.text(TrackTable::Bits, k));
        if (bitsBefore != bits)
            return true;
        // Only the earlier rate is rounded; the later one is compared as parsed.
        const double rateBefore = roundHalfUp(parseTableText(table.text(TrackTable::Rate, k - 1)));
        const double rate = parseTableText(table.text(TrackTable::Rate, k));
        if (rateBefore != rate)
            return true;
    }
    return false;
}

bool OneDvdFormat(const TrackTable& table)
{
    return table.rowCount() > 0 && !CheckDvdFormat(table) && !CheckUniformFormat(table);
}

CreateState EnableCreate()
{
    return {true, TableTexts::DvdFormatReady};
}

CreateState DisableCreate()
{
    return {false, TableTexts::NotDvdFormat};
}

CreateState judgeDvdFormat(const TrackTable& table)
{
    return CheckDvdFormat(table) ? DisableCreate() : EnableCreate();
}

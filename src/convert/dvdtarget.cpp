// Bits, rates and channel limits of the DVD-Video LPCM targets, and the choice a set starts with.
#include "dvdtarget.h"

#include "convert/texts.h"

#include <iterator>

namespace {

const DvdDisc::LpcmFormat& formatOf(DvdTarget target)
{
    return DvdDisc::LpcmFormats[static_cast<int>(target)];
}

static_assert(std::size(DvdDisc::LpcmFormats) == static_cast<int>(DvdTarget::Pcm24_96) + 1,
              "one target for each LPCM form, in the same order");

} // namespace

int targetBits(DvdTarget target)
{
    return formatOf(target).bits;
}

qint32 targetRate(DvdTarget target)
{
    return formatOf(target).rate;
}

QString targetText(DvdTarget target)
{
    switch (target) {
    case DvdTarget::Pcm16_48:
        return ConvertTexts::Target16_48;
    case DvdTarget::Pcm24_48:
        return ConvertTexts::Target24_48;
    case DvdTarget::Pcm24_96:
        return ConvertTexts::Target24_96;
    }
    return {};
}

int targetMaxChannels(DvdTarget target)
{
    return formatOf(target).maxChannels;
}

std::optional<DvdTarget> dvdTargetOf(int bits, qint32 rate, bool isFloat)
{
    if (isFloat)
        return std::nullopt;
    for (DvdTarget target : {DvdTarget::Pcm16_48, DvdTarget::Pcm24_48, DvdTarget::Pcm24_96}) {
        if (targetBits(target) == bits && targetRate(target) == rate)
            return target;
    }
    return std::nullopt;
}

DvdTarget startTarget(const SourceFormat& first)
{
    if (const std::optional<DvdTarget> own = dvdTargetOf(first.bits, first.rate, first.isFloat))
        return *own;
    const bool is24 = first.bits == 24 && !first.isFloat;
    if (is24 && first.rate >= 88200)
        return DvdTarget::Pcm24_96;
    if (is24 || first.isFloat)
        return DvdTarget::Pcm24_48;
    return DvdTarget::Pcm16_48;
}

bool isConvertibleRate(qint32 rate)
{
    return rate >= MinSourceRate && rate <= MaxSourceRate;
}

std::optional<qint64> outputFrames(qint64 frames, qint32 inRate, qint32 outRate)
{
    if (frames < 0 || inRate <= 0 || outRate <= 0)
        return std::nullopt;
    if (inRate == outRate)
        return frames;
    // (2 n r_out + r_in) / (2 r_in), split as whole seconds and the rest, so that each product is
    // checked on its own: rest < r_in, and 2 * rest * r_out < 2^63 for any two 32-bit rates.
    const qint64 in = inRate;
    const qint64 out = outRate;
    const qint64 whole = frames / in;
    const qint64 rest = frames % in;
    qint64 wholeFrames = 0;
    qint64 total = 0;
    if (__builtin_mul_overflow(whole, out, &wholeFrames) ||
        __builtin_add_overflow(wholeFrames, (2 * rest * out + in) / (2 * in), &total))
        return std::nullopt;
    return total;
}

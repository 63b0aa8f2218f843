// Converts one audio file into a canonical PCM WAV copy in a DVD-Video format, never touching the
// source nor any file that already exists.
#pragma once

#include "dvdtarget.h"
#include "sourceformat.h"

#include <QList>
#include <QMetaType>
#include <QString>

#include <functional>
#include <stop_token>

struct ConvertJob
{
    QString sourcePath;
    QString outputDir; // made when missing
    DvdTarget target = DvdTarget::Pcm24_48;
    // The 16-bit dither's random sequence starts here, so a conversion can be repeated exactly.
    // (Before the fields below, so a job written {source, folder, target, seed} keeps its meaning.)
    quint64 ditherSeed = 0x5452454D56414C45;
    // The part of the source to convert, in its own sample frames: from startFrame, frameCount
    // frames (AllFrames: to its end). A track of a CD image is such a span of the image. A start or
    // count below 0 (but AllFrames), a count of 0 or an end beyond 64 bits is refused; a span past
    // the end of the file fails as a file that ends too soon.
    qint64 startFrame = 0;
    qint64 frameCount = AllFrames;
    static constexpr qint64 AllFrames = -1;
    // The converted file's name without ".wav" (a single name in the output folder, never a path);
    // empty: the source's own base name.
    QString outputBaseName = {};
    // The job's audio runs on without a break into the next job's (the next track of the same image,
    // the next file of an album): the two are converted as one stream, so the resampling filter sees
    // the music across the cut and no click is made there.
    bool joinsNext = false;
};

struct ConvertResult
{
    enum class Outcome
    {
        Converted,       // decoded, resampled where the rate differs, written anew
        HeaderRewritten, // the samples copied byte for byte under a new header
        Refused,         // nothing written: unreadable, too many channels, too large
        Failed,          // a read or a write went wrong on the way; nothing left behind
        Cancelled,       // stopped on request; nothing left behind
    };
    Outcome outcome = Outcome::Failed;
    QString reason;     // why it was refused, failed or cancelled, in Japanese; empty otherwise
    QString outputPath; // the file written, when converted or rewritten
    SourceFormat source;
    qint64 outputFrames = 0;
    qint64 clippedSamples = 0;

    bool succeeded() const { return outcome == Outcome::Converted || outcome == Outcome::HeaderRewritten; }
    // The file's state for the dialog's list: "変換しました", "変換できません", ... with the clip count.
    QString stateText() const;
};
Q_DECLARE_METATYPE(ConvertResult)

// Where the converted files go unless the user picks another folder: "DVD" beside the first source.
QString defaultOutputDir(const QString& firstSource);

// Called with the fraction done, 0 to 1, from the converting thread.
using ConvertProgress = std::function<void(double)>;

// The whole conversion of one file, or of the job's span of it as if the span were a file of its
// own. Works in blocks of 64k frames, so memory stays flat whatever the length; a stop request is
// seen within one block (a few milliseconds). The output goes to a temporary file in the output
// folder, renamed at the end to the job's output base name (else the source's) with ".wav", or
// " (2).wav", " (3).wav", ... when the name is taken.
ConvertResult convertFile(const ConvertJob& job, std::stop_token stop = {}, const ConvertProgress& progress = {});

// What a joined conversion tells of each of its jobs (by their index in the list given), from the
// converting thread: that it started, how far its input has been read, and its result.
struct JoinedReports
{
    std::function<void(int job)> started;
    std::function<void(int job, double fraction)> progress;
    std::function<void(int job, const ConvertResult& result)> finished;
};

// Converts jobs whose audio follows on without a break (each one's joinsNext is not looked at: the
// list is the chain) as one continuous stream, in one pass: one decoder per source, one resampler
// and one dither sequence, the output cut into the jobs' files at round(n x r_out / r_in), n the
// input frames of the stream before each job. The files concatenated are the stream converted in
// one job, sample for sample. Each job still succeeds, fails or is stopped on its own and leaves
// nothing when it does not succeed; a job that cannot join (refused, in another format, at the
// target's rate already) ends the stream before it and is converted alone, and the stream goes on
// afresh after it. Results in the order of the jobs.
QList<ConvertResult> convertJoined(const QList<ConvertJob>& jobs, std::stop_token stop = {},
                                   const JoinedReports& reports = {});

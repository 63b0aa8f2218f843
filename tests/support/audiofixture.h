// Test signals written in any format the decoding library writes, and read back as doubles.
#pragma once

#include <QByteArray>
#include <QString>

#include <vector>

// Format codes of the decoding library, given here as plain numbers so the tests read as tables.
struct AudioFileType
{
    int major = 0;   // WAV, WAVEX, FLAC, AIFF, W64
    int subtype = 0; // PCM_U8, PCM_16, PCM_24, PCM_32, FLOAT, ...
};
AudioFileType wavType(int bits, bool isFloat = false);
AudioFileType wavExtensibleType(int bits);
AudioFileType flacType(int bits);
AudioFileType aiffType(int bits);
AudioFileType w64Type(int bits);

// Channel c of frame n: amplitude * sin(2 pi f n / rate + c pi / 2), so the channels differ and a
// swap or a shift shows. -1 dBFS by default.
double toneSample(qint64 n, int channel, qint32 rate, double frequency = 997.0, double amplitude = 0.8912509381337456);
std::vector<double> tone(qint64 frames, int channels, qint32 rate, double frequency = 997.0);

// Tag strings as raw bytes (so a test can write Shift_JIS); null: none.
struct AudioTags
{
    const char* title = nullptr;
    const char* album = nullptr;
    const char* track = nullptr;
    const char* artist = nullptr;
};

// Writes interleaved samples, with tags where the format holds them; false when the library refuses.
bool writeAudio(const QString& path, AudioFileType type, qint32 rate, int channels, const std::vector<double>& samples,
                const AudioTags& tags = {});
// Reads a file's samples as doubles (empty when it cannot be read); rate and channels when given.
// A file that does not know its length is read to its end.
std::vector<double> readAudio(const QString& path, qint32* rate = nullptr, int* channels = nullptr);

// A FLAC's bytes as an encoder reading a pipe leaves them: STREAMINFO's total samples (the low 36
// bits of bytes 21 to 25) are 0 and the MD5 signature is unset, so the file knows no length.
QByteArray streamedFlac(QByteArray flac);

// Residual of samples against the ideal tone at rate, in dB relative to the tone, leaving out
// `edge` seconds at each end (where a filter meets the signal's sudden start and stop).
double residualDb(const std::vector<double>& samples, int channels, qint32 rate, double edge = 0.05);

// Integer PCM sample bytes of a tone: little-endian, bits 16 or 24.
QByteArray pcmToneBytes(qint64 frames, int channels, qint32 rate, int bits);

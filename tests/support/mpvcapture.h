// How the tests have mpv play a disc to raw samples: one argument list, so every disc test plays the same way.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// mpv's arguments for playing the DVD device (a folder or an image) to a file of raw samples in the
// machine's byte order, 16 bits or 32 bits a sample, without video and as fast as it can decode: the
// still video would otherwise hold the audio to real time. Callers append the position and "dvd://".
QStringList mpvPcmArguments(const QString& device, const QString& capture, int bits, int channels);
// What mpv wrote with those arguments, in WAV byte order: 16-bit samples as they are, 24-bit ones taken
// from the upper three bytes of each 32.
QByteArray mpvSamples(const QByteArray& raw, int bits);

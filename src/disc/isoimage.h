// Reads back the ISO 9660 image of a disc: the file tree its directories give and where each file's
// bytes lie, so the image can be compared with the folder it was made of before it is called made.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>

struct IsoEntry
{
    QString path; // relative to the root, "/" between names, without the ";1" version
    bool folder = false;
    qint64 offset = 0; // first byte of a file in the image
    qint64 size = 0;
};

struct IsoTree
{
    QString error;           // empty when the tree was read; then the fields below hold
    qint64 imageBytes = 0;   // the volume's size as its descriptor states it
    QList<IsoEntry> entries; // every folder and file below the root, parents before their children
};

// The tree of an image of imageSize bytes that read(offset, count) hands out. Every offset and size is
// checked against the volume, and the volume against the image (one cut short while it was written);
// loops and absurd depths end in an error, never in a hang.
IsoTree readIsoTree(const std::function<QByteArray(qint64 offset, qint64 count)>& read, qint64 imageSize);

// The image at isoPath against the folder discDir: the same folders and files, each file of the same
// bytes. An empty text when they agree, else what differs as the user reads it. progress(fraction)
// returning false stops the comparison.
QString compareIsoWithFolder(const QString& isoPath, const QString& discDir,
                             const std::function<bool(double)>& progress = {});

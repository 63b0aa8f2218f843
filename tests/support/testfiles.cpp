/*
 * Reads files and folders through Qt, turning a failed open into a marker text, and numbers case
 * folders under one temporary root.
 */
#include "testfiles.h"

#include <QDir>
#include <QFile>

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArrayLiteral("<missing>");
}

QStringList folderEntries(const QString& dir)
{
    return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

QString CaseFolders::next()
{
    // Counting up first makes the first folder case1.
    const QString dir = m_root.filePath(QStringLiteral("case%1").arg(++m_count));
    QDir().mkpath(dir);
    return dir;
}

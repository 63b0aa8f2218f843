// Makes the corpus of canonical files the benchmark scripts share: makecorpus <folder> <count>.
#include "benchsupport.h"

#include <QDir>
#include <QFile>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <folder> <count>\n", argv[0]);
        return 2;
    }
    const QString dir = QFile::decodeName(argv[1]);
    const int count = std::atoi(argv[2]);
    if (count <= 0 || !QDir().mkpath(dir) || !makeCorpus(dir, count)) {
        std::fprintf(stderr, "cannot make %d files in %s\n", count, argv[1]);
        return 1;
    }
    return 0;
}
